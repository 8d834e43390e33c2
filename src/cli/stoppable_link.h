#pragma once
#include <memory>

#include "link/serial_link.h"

namespace dialset {

// A SerialLink that can be stopped for good: Stop closes the port, and every
// later Open fails, so a command that is under way ends through its own
// paths for a closed port rather than opening it again.
class StoppableLink : public SerialLink {
 public:
  explicit StoppableLink(std::unique_ptr<SerialLink> inner) : inner_(std::move(inner)) {}

  void Stop() {
    stopped_ = true;
    inner_->Close();
  }
  bool Stopped() const { return stopped_; }

  OpenResult Open(int port) override { return stopped_ ? OpenResult::Failed : inner_->Open(port); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  void Send(std::string_view bytes) override { inner_->Send(bytes); }
  int ReceivedCount() override { return inner_->ReceivedCount(); }
  void DiscardInput() override { inner_->DiscardInput(); }
  std::string TakeInput() override { return inner_->TakeInput(); }
  std::string OpenFailureDetail() const override {
    return stopped_ ? "stopped by a signal" : inner_->OpenFailureDetail();
  }

 private:
  std::unique_ptr<SerialLink> inner_;
  bool stopped_ = false;
};

}  // namespace dialset
