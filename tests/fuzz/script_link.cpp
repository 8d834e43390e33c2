#include "script_link.h"

#include <algorithm>

#include "fuzz_require.h"

namespace dialset::fuzz {

ScriptLink::ScriptLink(test::SimHost& host, std::vector<LineStep> steps, bool openAtStart)
    : host_(host), steps_(std::move(steps)), scriptTime_(host.Now()), open_(openAtStart) {
  PlayScript();
}

OpenResult ScriptLink::Open(int) {
  if (open_) return OpenResult::AlreadyOpen;
  open_ = true;
  droppedCharacters_ += Waiting();
  received_.Discard();
  return OpenResult::Ok;
}

void ScriptLink::Close() {
  open_ = false;
  closedAt = host_.Now();
}

void ScriptLink::Send(std::string_view bytes) {
  // At most one poll per tick. Checked as it happens: a wait that polls on
  // every turn without the clock moving would otherwise never return.
  if (bytes == "?") {
    FUZZ_REQUIRE(ticks > lastPollTick_);
    lastPollTick_ = ticks;
  }
  sent.push_back({host_.Now(), ticks, std::string(bytes), open_, Waiting()});
  if (!open_) return;
  openSendTimes_.push_back(host_.Now());
  PlayScript();
}

void ScriptLink::PlayScript() {
  for (; nextStep_ < steps_.size(); ++nextStep_) {
    const LineStep& step = steps_[nextStep_];
    switch (step.kind) {
      case LineStep::Kind::Wait:
        scriptTime_ += step.seconds;
        break;
      case LineStep::Kind::AwaitSend: {
        // The first send at or after the script's time that no earlier
        // await-send took; until it comes, the script rests here.
        while (sendsAnswered_ < openSendTimes_.size() &&
               openSendTimes_[sendsAnswered_] < scriptTime_)
          ++sendsAnswered_;
        if (sendsAnswered_ == openSendTimes_.size()) return;
        scriptTime_ = openSendTimes_[sendsAnswered_++];
        break;
      }
      case LineStep::Kind::Bytes:
        host_.Schedule(scriptTime_, [this, bytes = step.bytes] {
          if (!open_) return;
          received_.Arrive(bytes);
          arrivedCharacters_ += bytes.size();
          arrived.push_back({host_.Now(), bytes.size()});
        });
        break;
      case LineStep::Kind::HangUp:
        host_.Schedule(scriptTime_, [this] { open_ = false; });
        break;
    }
  }
}

int ScriptLink::ReceivedCount() {
  return open_ ? received_.Count() : 0;
}

void ScriptLink::DiscardInput() {
  discarded.push_back({host_.Now(), sent.size(), taken.size(), Waiting()});
  droppedCharacters_ += Waiting();
  received_.Discard();
}

std::string ScriptLink::TakeInput() {
  if (!open_) return {};
  std::string bytes = received_.Take();
  takenCharacters_ += bytes.size();
  taken.push_back({host_.Now(), sent.size(), bytes});
  return bytes;
}

}  // namespace dialset::fuzz
