/*
 * Joins a device model to the SerialLink interface on the host's clock. Send gives the bytes to
 * the device at once and books a delivery for the device's next emission; Deliver moves what is
 * due into the receive buffer and books the one after. The caller then finds the characters
 * through ReceivedCount and TakeInput, so nothing arrives until the host runs the booked step.
 */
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
  // Each call takes one prepared result off the queue; a call on an open link returns earlier and
  // uses none up.
  if (!openResults.empty()) {
    result = openResults.front();
    openResults.pop_front();
  }
  if (result != OpenResult::Ok) return result;
  ++openCount;
  lastOpenedPort = port;
  open_ = true;
  // Characters left from before this opening must not be read as new ones.
  received_.Discard();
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
  // One booking per emission time is enough, since Deliver takes everything due: two sends before
  // an emission at 2.0 lead to one call at 2.0.
  if (!next || deliveryTimes_.count(*next)) return;
  deliveryTimes_.insert(*next);
  host_.Schedule(*next, [this, at = *next] {
    // Removed before Deliver, which may need to book this same time again.
    deliveryTimes_.erase(at);
    Deliver();
  });
}

void MemoryLink::Deliver() {
  for (const auto& emission : device_.TakeDue(host_.Now())) {
    // Emissions that follow a hang-up in the same batch find the port closed and are dropped.
    if (emission.hangUp) {
      HangUp();
      continue;
    }
    // Characters sent to a closed port are lost.
    if (open_) received_.Arrive(emission.bytes);
  }
  ScheduleDelivery();
}

int MemoryLink::ReceivedCount() {
  return open_ ? received_.Count() : 0;
}

void MemoryLink::DiscardInput() {
  received_.Discard();
}

std::string MemoryLink::TakeInput() {
  if (!open_) return {};
  std::string taken = received_.Take();
  if (onTake) onTake(taken);
  return taken;
}

}  // namespace dialset::test
