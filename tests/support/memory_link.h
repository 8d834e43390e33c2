#pragma once
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "device_model.h"
#include "link/serial_link.h"
#include "support/receive_buffer.h"
#include "support/sim_host.h"

namespace dialset::test {

// A SerialLink joined in memory to the simulated device, on the simulated
// clock. Like the real port it holds at most 25 received characters; the
// rest wait on the line until there is room, and DiscardInput drops both.
class MemoryLink : public SerialLink {
 public:
  MemoryLink(SimHost& host, sim::DeviceModel& device) : host_(host), device_(device) {}

  struct Piece {
    double at;
    std::string bytes;
  };
  // Every Send while open, in order, with the simulated time.
  std::vector<Piece> sent;
  // Everything sent, as one string.
  std::string SentBytes() const;

  // What the next calls of Open return, in order (Ok when empty).
  std::deque<OpenResult> openResults;
  // What OpenFailureDetail tells after a failed open.
  std::string openFailureDetail;
  int lastOpenedPort = 0;
  int openCount = 0;

  // Called after each piece is sent and the device has it; a test can
  // close the port here to see the port vanish right after a write.
  std::function<void(const std::string& bytes)> onSend;
  // Called after each take of received characters, with what was taken; a
  // test can stall the PC here, between one record and the next.
  std::function<void(const std::string& taken)> onTake;

  // The line drops, as when the cable is pulled: the port is closed.
  void HangUp() { open_ = false; }

  OpenResult Open(int port) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Send(std::string_view bytes) override;
  int ReceivedCount() override;
  void DiscardInput() override;
  std::string TakeInput() override;
  std::string OpenFailureDetail() const override { return openFailureDetail; }

 private:
  void ScheduleDelivery();
  void Deliver();

  SimHost& host_;
  sim::DeviceModel& device_;
  bool open_ = false;
  ReceiveBuffer received_;
  std::set<double> deliveryTimes_;
};

}  // namespace dialset::test
