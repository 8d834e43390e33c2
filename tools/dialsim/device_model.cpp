/*
 * Simulates the unit's side of the serial line without touching a clock or a port. Receive feeds
 * each character, with its arrival time, either to OnCommand or, during a download, to
 * OnDownloadByte; both answer by queueing emissions with future times. The transport asks for the
 * next time and takes what is due. The queue stays in time order because whatever is added starts
 * no earlier than lineFreeAt_. The configured fault changes the answers at fixed points along this
 * path.
 */
#include "device_model.h"

#include <algorithm>

#include "model/defaults.h"
#include "model/parameter_list.h"

namespace dialset::sim {

namespace {

// Ten bits at 9600 baud take about 1.04 ms, so a record of 24 characters takes 25 ms.
constexpr double kBaudCharacterSeconds = 10.0 / 9600.0;
// A download that pauses this long mid-way was given up by the PC.
constexpr double kDownloadAbandonSeconds = 2.0;
const std::string kVersionEndMarker(12, '-');
const std::string kUploadEndMarker(kDeviceRecordLength, '-');
const std::string kWrongEndMarker(kDeviceRecordLength, '#');

// Pads a short record with blanks and cuts a long one, since the protocol tells records apart by
// length alone.
std::string Fitted(std::string record) {
  record.resize(kDeviceRecordLength, ' ');
  return record;
}

}  // namespace

DeviceModel::DeviceModel(DeviceOptions options, DeviceRecords records)
    : options_(std::move(options)), records_(std::move(records)) {
  for (auto& r : records_) r = Fitted(r);
}

DeviceRecords DeviceModel::DefaultRecords() {
  ParameterList list;
  PackParameterList(GreenAreaDefaults({2007, 5, 17}), list);
  DeviceRecords records;
  for (int n = 1; n <= kDeviceRecordCount; ++n) records[n - 1] = Fitted(list[n]);
  return records;
}

double DeviceModel::CharacterSeconds() const {
  return options_.baudPace ? kBaudCharacterSeconds : 0.0;
}

// Silent returns before any state changes, so not even a download begins. The time of "<" counts
// as input too, so the abandon limit also covers a PC that never sends a first character.
void DeviceModel::Receive(std::string_view bytes, double now) {
  if (options_.fault.kind == Fault::Silent) return;
  for (char byte : bytes) {
    // Each character is whole only when its last bit has arrived.
    inputDoneAt_ = std::max(inputDoneAt_, now) + CharacterSeconds();
    const double at = std::max(now, inputDoneAt_);
    if (state_ == State::Downloading && at - lastInputAt_ > kDownloadAbandonSeconds) {
      // The character that ends the pause is then read as a command: a "?" coming 3 s into a
      // stalled download gets its "!". The records held stay as they were.
      state_ = State::Idle;
    }
    lastInputAt_ = at;
    if (state_ == State::Downloading)
      OnDownloadByte(byte, at);
    else
      OnCommand(byte, at);
  }
}

void DeviceModel::OnCommand(char command, double now) {
  const FaultMode& fault = options_.fault;
  const double answerAt = now + options_.gapSeconds;
  switch (command) {
    case '?': {
      // Every poll gets its own answer, as on the unit: a PC that polls again
      // before the last "!" has reached it gets two.
      const bool doubled =
          fault.kind == Fault::DoubleMarks && fault.arg == 0 && pollsAnswered_ == 0;
      // Counted after the test above, so only the model's first poll can be doubled.
      ++pollsAnswered_;
      if (fault.kind == Fault::NoiseBeforeAnswer) Queue("#", now);
      Queue(doubled ? "!!" : "!", now + options_.answerSeconds);
      break;
    }
    case '^':
      if (fault.kind == Fault::GluedVersion) {
        // One Queue call leaves no pause between record and marker; without pacing they form a
        // single emission.
        Queue(options_.version + kVersionEndMarker, answerAt);
      } else {
        const double recordDone = Queue(options_.version, answerAt);
        if (fault.kind != Fault::NoVersionMarker)
          Queue(kVersionEndMarker, recordDone + options_.gapSeconds);
      }
      break;
    case '>':
      StartUpload(now);
      break;
    case '<':
      state_ = State::Downloading;
      partial_.clear();
      downloaded_ = 0;
      // The model stays in Downloading, so what the PC sends next is still collected as record
      // characters, not obeyed as commands.
      if (fault.kind == Fault::NeverReady) break;
      // Zero records into a download is before the first "!".
      if (fault.kind == Fault::StopAfter && fault.arg == 0) break;
      if (fault.kind == Fault::HangUp && fault.arg == 0) {
        state_ = State::Idle;
        QueueHangUp(answerAt);
        break;
      }
      QueueReadyMark(now, 1);
      break;
    default:
      break;  // anything else means nothing to the device
  }
}

// Schedules the whole upload at once, each piece one gap after the previous one has arrived. A K
// above 24 still sends just the 24 records.
void DeviceModel::StartUpload(double now) {
  const FaultMode& fault = options_.fault;
  int records = kDeviceRecordCount;
  if (fault.kind == Fault::StopAfter || fault.kind == Fault::HangUp ||
      fault.kind == Fault::EarlyEndMarker)
    records = std::min(fault.arg, kDeviceRecordCount);
  // Too slow: the 25 pieces are spread so the marker lands at the limit given.
  const double gap = fault.kind == Fault::TooSlow ? fault.arg / double(kDeviceRecordCount + 1)
                                                  : options_.gapSeconds;
  // With too-slow at K=11 the gap is 11/25 = 0.44 s; 24 records and the marker make 25 gaps, so on
  // an unpaced line the marker comes 11 s after the command.
  double done = now;
  for (int n = 0; n < records; ++n) done = Queue(records_[n], done + gap);
  switch (fault.kind) {
    case Fault::StopAfter:
      break;
    case Fault::HangUp:
      QueueHangUp(done + gap);
      break;
    case Fault::WrongEndMarker:
      Queue(kWrongEndMarker, done + gap);
      break;
    default:
      Queue(kUploadEndMarker, done + gap);
  }
}

// A record is complete at its 24th character, whatever the characters are. Records gather in
// incoming_ and replace records_ together after the last one, so a broken download changes
// nothing.
void DeviceModel::OnDownloadByte(char byte, double now) {
  partial_ += byte;
  if (static_cast<int>(partial_.size()) < kDeviceRecordLength) return;
  incoming_[downloaded_++] = partial_;
  partial_.clear();
  const FaultMode& fault = options_.fault;
  // Tested before the faults, so a K of 24 or more lets the download finish. No "!" follows the
  // last record.
  if (downloaded_ == kDeviceRecordCount) {
    state_ = State::Idle;
    records_ = incoming_;
    if (onRecordsStored) onRecordsStored(records_);
    return;
  }
  // With K=10 the tenth record is taken, but the "!" for the eleventh is never sent.
  if (fault.kind == Fault::StopAfter && downloaded_ >= fault.arg) {
    state_ = State::Idle;
    return;
  }
  if (fault.kind == Fault::HangUp && downloaded_ >= fault.arg) {
    state_ = State::Idle;
    QueueHangUp(now + options_.gapSeconds);
    return;
  }
  QueueReadyMark(now, downloaded_ + 1);
}

void DeviceModel::QueueReadyMark(double now, int record) {
  const FaultMode& fault = options_.fault;
  const double at = now + options_.gapSeconds;
  if (fault.kind == Fault::DoubleMarks && fault.arg == record) {
    const double doubleDone = Queue("!!", at);
    Queue("!", doubleDone + options_.gapSeconds);
  } else {
    Queue("!", at);
  }
}

// Without pacing the string is one emission at its start time. With pacing each character is
// stamped with the end of its own transmission: "ab" queued for 1.0 s arrives at about 1.00104 and
// 1.00208.
double DeviceModel::Queue(std::string bytes, double earliest) {
  double start = std::max(earliest, lineFreeAt_);
  const double perCharacter = CharacterSeconds();
  if (perCharacter == 0) {
    pending_.push_back({start, std::move(bytes), false});
  } else {
    // On a paced line the PC sees the characters one at a time.
    bool first = true;
    for (char c : bytes) {
      start += perCharacter;
      pending_.push_back({start, std::string(1, c), false, !first});
      first = false;
    }
  }
  lineFreeAt_ = start;
  return start;
}

void DeviceModel::QueueHangUp(double at) {
  // Characters already queued still go out before the line drops.
  at = std::max(at, lineFreeAt_);
  pending_.push_back({at, {}, true});
  lineFreeAt_ = at;
}

std::optional<double> DeviceModel::NextEmissionTime() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.front().at;
}

void DeviceModel::Postpone(double seconds) {
  for (auto& e : pending_) e.at += seconds;
  // Moved along with the queue, or a later answer could be placed ahead of emissions just
  // postponed.
  lineFreeAt_ += seconds;
}

std::optional<Emission> DeviceModel::TakeNextDue(double now) {
  // Looking at the front is enough, as the queue is in time order.
  if (pending_.empty() || pending_.front().at > now) return std::nullopt;
  Emission e = std::move(pending_.front());
  pending_.pop_front();
  return e;
}

std::vector<Emission> DeviceModel::TakeDue(double now) {
  std::vector<Emission> due;
  while (auto e = TakeNextDue(now)) due.push_back(std::move(*e));
  return due;
}

}  // namespace dialset::sim
