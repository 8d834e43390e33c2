#include "support/memory_link.h"

namespace dialset::test {

std::string MemoryLink::SentBytes() const {
  std::string all;
  for (const auto& piece : sent) all += piece.bytes;
  return all;
}

OpenResult MemoryLink::Open(int port) {
  if (open_) return OpenResult::AlreadyOpen;
  OpenResult result = OpenResult::Ok;
  if (!openResults.empty()) {
    result = openResults.front();
    openResults.pop_front();
  }
  if (result != OpenResult::Ok) return result;
  ++openCount;
  lastOpenedPort = port;
  open_ = true;
  buffer_.clear();
  line_.clear();
  return result;
}

void MemoryLink::Send(std::string_view bytes) {
  if (!open_) return;
  sent.push_back({host_.Now(), std::string(bytes)});
  device_.Receive(bytes, host_.Now());
  ScheduleDelivery();
  if (onSend) onSend(std::string(bytes));
}

void MemoryLink::ScheduleDelivery() {
  const auto next = device_.NextEmissionTime();
  if (!next || deliveryTimes_.count(*next)) return;
  deliveryTimes_.insert(*next);
  host_.Schedule(*next, [this, at = *next] {
    deliveryTimes_.erase(at);
    Deliver();
  });
}

void MemoryLink::Deliver() {
  for (const auto& emission : device_.TakeDue(host_.Now())) {
    if (emission.hangUp) {
      HangUp();
      continue;
    }
    // Characters sent to a closed port are lost.
    if (open_) line_ += emission.bytes;
  }
  FillBuffer();
  ScheduleDelivery();
}

void MemoryLink::FillBuffer() {
  const size_t room = kReceiveBufferSize - std::min(kReceiveBufferSize, buffer_.size());
  buffer_ += line_.substr(0, room);
  line_.erase(0, room);
}

int MemoryLink::ReceivedCount() {
  return open_ ? static_cast<int>(buffer_.size()) : 0;
}

void MemoryLink::DiscardInput() {
  buffer_.clear();
  line_.clear();
}

std::string MemoryLink::TakeInput() {
  if (!open_) return {};
  std::string taken = std::move(buffer_);
  buffer_.clear();
  FillBuffer();
  return taken;
}

}  // namespace dialset::test
