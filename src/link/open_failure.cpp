/*
 * Turns a failed open of a serial port into a result and one line of detail. DescribeOpenFailure
 * questions the device itself first and turns to the port layer's error only for what that leaves
 * open; the first check that matches decides, so their order matters.
 */
#include "link/open_failure.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "link/lock_files.h"

namespace dialset {

namespace fs = std::filesystem;

namespace {

// For port 3, a link /work/COM3 to /dev/ttyUSB0 gives "COM3 is /work/COM3 -> /dev/ttyUSB0"; for
// port 0 the "COM3 is " is left out.
std::string Where(int port, const fs::path& device) {
  // A device named by its path needs no COMn in front.
  const std::string name = port < 1 ? std::string() : "COM" + std::to_string(port) + " is ";
  std::error_code ec;
  // Looks at the link itself, so a link whose target is gone still shows where it leads.
  if (fs::is_symlink(fs::symlink_status(device, ec))) {
    const fs::path target = fs::read_symlink(device, ec);
    return name + device.string() + " -> " + (ec ? std::string("?") : target.string());
  }
  return name + device.string();
}

}  // namespace

std::string SerialGroupOf(const fs::path& device) {
  struct stat info {};
  // Follows links, so the group is that of the device a COMn link leads to. A failed call or any
  // other group, such as root, ends in the fallback.
  if (::stat(device.c_str(), &info) == 0) {
    if (const group* g = ::getgrgid(info.st_gid); g != nullptr) {
      const std::string name = g->gr_name;
      if (name == "dialout" || name == "uucp" || name == "serial") return name;
    }
  }
  return "dialout";
}

OpenFailure DescribeStrangeLock(int port, const fs::path& device, const std::string& lock) {
  return {OpenResult::AlreadyOpen,
          Where(port, device) + ": busy: " + lock +
              ", which another program or account placed there; the port is not opened "
              "while it stands there"};
}

OpenFailure DescribeOpenFailure(int port, const fs::path& device, OpenError error,
                                const std::string& systemMessage) {
  const std::string where = Where(port, device);
  struct stat info {};
  if (::stat(device.c_str(), &info) != 0) {
    // Copied at once, since building the text below may change errno.
    const int why = errno;
    return {OpenResult::InvalidPort,
            where + ": no such device (" + std::strerror(why) + "); is the adapter plugged in?"};
  }
  // Only EACCES counts as a matter of rights; other failures go on to the port layer's error. The
  // result is the same as for a busy port, and the detail tells them apart.
  if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    const std::string group = SerialGroupOf(device);
    return {OpenResult::AlreadyOpen,
            where + ": permission denied: this user may not read and write it. Join the group " +
                group + " with: sudo adduser $USER " + group + " (then log out and log in again)"};
  }
  if (error == OpenError::NotFound) {
    return {OpenResult::InvalidPort, where + ": no such device (" + systemMessage + ")"};
  }
  // A plain refusal of rights was handled above, so this twofold error is read as busy. With owner
  // 0 no lock file named a process, and that part of the text is dropped.
  if (error == OpenError::PermissionOrBusy) {
    const long owner = LockOwnerOf(device);
    return {OpenResult::AlreadyOpen,
            where + ": busy: held by another program" +
                (owner != 0 ? " (process " + std::to_string(owner) + ", from its lock file)"
                            : std::string()) +
                " (" + systemMessage + ")"};
  }
  return {OpenResult::Failed, where + ": " + systemMessage};
}

}  // namespace dialset
