#include "pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace dialset::sim {

namespace fs = std::filesystem;

namespace {

std::string Why(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

bool PtyLine::Open(std::string& error) {
  std::error_code ec;
  const auto status = fs::symlink_status(linkPath_, ec);
  if (fs::exists(status) && !fs::is_symlink(status)) {
    error = linkPath_.string() + " exists and is not a link; not replacing it";
    return false;
  }
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) {
    error = Why("posix_openpt");
    return false;
  }
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = Why("unlockpt");
    Close();
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = Why("ptsname");
    Close();
    return false;
  }
  pcEnd_ = name;
  heldPcEnd_ = ::open(pcEnd_.c_str(), O_RDWR | O_NOCTTY);
  if (heldPcEnd_ < 0) {
    error = Why("open the PC end");
    Close();
    return false;
  }
  // Raw from the start: no echo, no line editing, no added CR, in case a
  // character arrives before the PC has set the line up itself.
  termios raw{};
  if (tcgetattr(heldPcEnd_, &raw) == 0) {
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    tcsetattr(heldPcEnd_, TCSANOW, &raw);
  }
  // A PC that does not read must not stall the device.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Replace the link in one step, so the path never dangles half-made.
  fs::path temporary = linkPath_;
  temporary += ".dialsim-" + std::to_string(getpid());
  fs::remove(temporary, ec);
  fs::create_symlink(pcEnd_, temporary, ec);
  if (!ec) fs::rename(temporary, linkPath_, ec);
  if (ec) {
    error = "cannot link " + linkPath_.string() + ": " + ec.message();
    fs::remove(temporary, ec);
    Close();
    return false;
  }
  return true;
}

bool PtyLine::HangUpAndReturn(std::string& error) {
  const int oldMaster = master_;
  const int oldPcEnd = heldPcEnd_;
  master_ = heldPcEnd_ = -1;
  pcEnd_.clear();
  const bool opened = Open(error);
  if (oldPcEnd >= 0) ::close(oldPcEnd);
  if (oldMaster >= 0) ::close(oldMaster);
  return opened;
}

void PtyLine::Close() {
  std::error_code ec;
  if (!pcEnd_.empty() && fs::is_symlink(fs::symlink_status(linkPath_, ec)) &&
      fs::read_symlink(linkPath_, ec) == fs::path(pcEnd_))
    fs::remove(linkPath_, ec);
  if (heldPcEnd_ >= 0) ::close(heldPcEnd_);
  if (master_ >= 0) ::close(master_);
  heldPcEnd_ = master_ = -1;
  pcEnd_.clear();
}

}  // namespace dialset::sim
