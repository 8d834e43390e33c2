#pragma once
#include <string>
#include <vector>

#include "line_script.h"
#include "link/serial_link.h"
#include "support/receive_buffer.h"
#include "support/sim_host.h"

namespace dialset::fuzz {

// A SerialLink whose far end plays a line script on the simulated clock.
// Like the real port it holds at most 25 received characters; the rest wait
// on the line until there is room, and DiscardInput drops both. Characters
// that reach a closed port are lost. It keeps what the PC did and what
// arrived, with times, for the invariants to look at, and stops at once at a
// second poll in one tick.
class ScriptLink : public SerialLink {
 public:
  ScriptLink(test::SimHost& host, std::vector<LineStep> steps, bool openAtStart);

  struct Sent {
    double at;
    long tick;  // the host's tick count at the moment
    std::string bytes;
    bool portOpen;
    size_t waiting;  // characters received and not yet taken or dropped
  };
  struct Taken {
    double at;
    size_t sendsBefore;  // how many pieces had been sent by then
    std::string bytes;
  };
  struct Discarded {
    double at;
    size_t sendsBefore;
    size_t takesBefore;  // how many takes came before it
    size_t dropped;      // characters it threw away
  };
  struct Arrived {
    double at;
    size_t characters;
  };
  std::vector<Sent> sent;
  std::vector<Taken> taken;
  std::vector<Discarded> discarded;
  std::vector<Arrived> arrived;  // only what reached the open port
  double closedAt = -1;          // when the PC closed the port, if it did

  long ticks = 0;  // counted by the fuzz target from the host's tick

  OpenResult Open(int port) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Send(std::string_view bytes) override;
  int ReceivedCount() override;
  void DiscardInput() override;
  std::string TakeInput() override;

  // Characters that reached the port and were neither taken nor dropped,
  // whether the port is still open or not.
  size_t Waiting() const { return arrivedCharacters_ - takenCharacters_ - droppedCharacters_; }

 private:
  // Schedules the script's steps up to the next await-send that no send
  // has answered yet.
  void PlayScript();

  test::SimHost& host_;
  std::vector<LineStep> steps_;
  size_t nextStep_ = 0;
  double scriptTime_ = 0;
  size_t sendsAnswered_ = 0;
  std::vector<double> openSendTimes_;
  long lastPollTick_ = -1;
  bool open_;
  test::ReceiveBuffer received_;
  size_t arrivedCharacters_ = 0;
  size_t takenCharacters_ = 0;
  size_t droppedCharacters_ = 0;
};

}  // namespace dialset::fuzz
