#pragma once
#include <filesystem>
#include <string>

namespace dialset::sim {

// The device's end of a pseudo-terminal, with the PC's end reachable through
// a link at a chosen path. The device keeps the PC's end open itself, so the
// PC may open and close its port as often as it likes without hanging up
// the line.
class PtyLine {
 public:
  explicit PtyLine(std::filesystem::path linkPath) : linkPath_(std::move(linkPath)) {}
  ~PtyLine() { Close(); }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // Opens a fresh pseudo-terminal and points the link at its PC end. On
  // failure, says why in `error`.
  bool Open(std::string& error);
  // Drops both ends, as a hang-up does, and removes the link if it is still ours.
  void Close();
  // A hang-up after which the device is back at once: a fresh line is made
  // and the link moved over to it before the old line is dropped, so the
  // name never leads nowhere (or, on a PC with COM ports, to another port)
  // while the PC reopens it.
  bool HangUpAndReturn(std::string& error);

  int DeviceFd() const { return master_; }
  const std::string& PcEndPath() const { return pcEnd_; }

 private:
  std::filesystem::path linkPath_;
  std::string pcEnd_;
  int master_ = -1;
  int heldPcEnd_ = -1;
};

}  // namespace dialset::sim
