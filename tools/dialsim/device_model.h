#pragma once
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fault_mode.h"
#include "model/versions.h"

namespace dialset::sim {

constexpr int kDeviceRecordCount = 24;
constexpr int kDeviceRecordLength = 24;
using DeviceRecords = std::array<std::string, kDeviceRecordCount>;

struct DeviceOptions {
  std::string version{kUnitSoftVersion};
  // The pause before the "!" that answers "?": short, as a unit answers
  // within a character's time.
  double answerSeconds = 0.001;
  // The pause before the version record, between the pieces of an upload
  // and before each "!" of a download, as the unit paces its answers.
  double gapSeconds = 0.035;
  // Characters take their time on the wire both ways, as at 9600 baud with
  // 10 bits to a character.
  bool baudPace = false;
  FaultMode fault;
};

// What the device puts on the line at a moment: characters, or a hang-up.
struct Emission {
  double at = 0;
  std::string bytes;
  bool hangUp = false;
  // A paced character that follows the one before it with no pause: the
  // unit's UART clocks it out on time however late this process wakes.
  bool followsOn = false;
};

// The dialler as the PC meets it on the serial line: one state machine with
// its 24 parameter records and its version text. Characters go in with the
// time they arrived; what it answers comes out as emissions scheduled for
// later moments, which a transport delivers when their time has come. Time
// is in seconds on whatever clock the transport keeps.
class DeviceModel {
 public:
  explicit DeviceModel(DeviceOptions options, DeviceRecords records = DefaultRecords());

  // Records a plausible unit holds when nobody has stored into it yet.
  static DeviceRecords DefaultRecords();

  void Receive(std::string_view bytes, double now);

  std::optional<double> NextEmissionTime() const;
  // Every emission due at or before now, in order.
  std::vector<Emission> TakeDue(double now);
  std::optional<Emission> TakeNextDue(double now);
  // Moves everything still to come later by this much: a transport that
  // sent something late keeps the pauses that follow it.
  void Postpone(double seconds);

  const DeviceRecords& Records() const { return records_; }
  const DeviceOptions& Options() const { return options_; }
  // Called with the new records after each complete download.
  std::function<void(const DeviceRecords&)> onRecordsStored;

 private:
  enum class State { Idle, Downloading };

  void OnCommand(char command, double now);
  void OnDownloadByte(char byte, double now);
  void StartUpload(double now);
  // Queues characters to start no earlier than `earliest` and after what is
  // already queued; returns when the last of them has arrived at the PC.
  double Queue(std::string bytes, double earliest);
  void QueueHangUp(double at);
  void QueueReadyMark(double now, int record);
  double CharacterSeconds() const;

  DeviceOptions options_;
  DeviceRecords records_;
  std::deque<Emission> pending_;
  double lineFreeAt_ = 0;   // when the device's transmitter is next idle
  double inputDoneAt_ = 0;  // when the PC's last character has fully arrived
  State state_ = State::Idle;
  DeviceRecords incoming_;
  std::string partial_;
  int downloaded_ = 0;
  double lastInputAt_ = 0;
  int pollsAnswered_ = 0;
};

}  // namespace dialset::sim
