#pragma once
#include <memory>

#include "cli/signal_watch.h"
#include "link/serial_link.h"

namespace dialset {

// A SerialLink that can be stopped for good: Stop closes the port, and every
// later Open fails, so a command that is under way ends through its own
// paths for a closed port rather than opening it again. A signal stops it as
// soon as it comes, before the event loop has run the watch's call: an open
// that a signal woke then ends as a stop, not as a port that would not open.
class StoppableLink : public SerialLink {
 public:
  explicit StoppableLink(std::unique_ptr<SerialLink> inner) : inner_(std::move(inner)) {}

  void Stop() {
    stopped_ = true;
    inner_->Close();
  }
  bool Stopped() const { return stopped_ || SignalWatch::Raised(); }

  OpenResult Open(int port) override {
    if (Stopped()) return OpenResult::Failed;
    const OpenResult result = inner_->Open(port);
    if (!Stopped()) return result;
    inner_->Close();
    return OpenResult::Failed;
  }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  void Send(std::string_view bytes) override { inner_->Send(bytes); }
  int ReceivedCount() override { return inner_->ReceivedCount(); }
  void DiscardInput() override { inner_->DiscardInput(); }
  std::string TakeInput() override { return inner_->TakeInput(); }
  std::string OpenFailureDetail() const override {
    return Stopped() ? "stopped by a signal" : inner_->OpenFailureDetail();
  }

 private:
  std::unique_ptr<SerialLink> inner_;
  bool stopped_ = false;
};

}  // namespace dialset
