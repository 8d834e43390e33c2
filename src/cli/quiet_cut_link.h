#pragma once
#include <string>
#include <string_view>

#include "link/host.h"
#include "link/serial_link.h"

namespace dialset {

// The link of one look at the port, cut off once the unit has been quiet for
// `quietSeconds` while an answer is awaited: a unit pulled in the middle of
// the look's read then ends the look at once instead of after the upload's
// ten seconds, during which the next unit, already plugged in, would wait
// unseen. The link itself stays open; the caller closes it.
class QuietCutLink final : public SerialLink {
 public:
  QuietCutLink(SerialLink& inner, Host& host, double quietSeconds)
      : inner_(inner), host_(host), quietSeconds_(quietSeconds), lastHeard_(host.Now()) {}

  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override {
    if (!inner_.IsOpen()) return false;
    if (host_.Now() - lastHeard_ < quietSeconds_) return true;
    // A PC that was busy for a while finds the unit's bytes waiting: heard.
    if (inner_.ReceivedCount() != lastCount_) {
      lastHeard_ = host_.Now();
      return true;
    }
    return false;
  }
  void Send(std::string_view bytes) override {
    Heard();  // the quiet is counted from the request
    inner_.Send(bytes);
  }
  int ReceivedCount() override {
    const int count = inner_.ReceivedCount();
    if (count != lastCount_) Heard();
    lastCount_ = count;
    return count;
  }
  void DiscardInput() override {
    inner_.DiscardInput();
    lastCount_ = 0;
  }
  std::string TakeInput() override {
    std::string taken = inner_.TakeInput();
    if (!taken.empty()) Heard();
    lastCount_ = 0;
    return taken;
  }

 private:
  void Heard() { lastHeard_ = host_.Now(); }

  SerialLink& inner_;
  Host& host_;
  double quietSeconds_;
  mutable double lastHeard_;
  int lastCount_ = 0;
};

}  // namespace dialset
