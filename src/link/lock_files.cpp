#include "link/lock_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "model/plain_file.h"

namespace dialset {

namespace fs = std::filesystem;

namespace {

// A lock file names a process in a few bytes: ten digits and a line end.
constexpr std::size_t kLargestLockFile = 256;

// Every folder where QSerialPort looks for a device's lock file, in its order.
const char* const kPortLayerLockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                             "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                             "/var/lock/lockdev", "/run/lock"};

long PidInLockFile(const fs::path& file) {
  const PlainFileRead lock = ReadPlainFile(file, kLargestLockFile);
  if (lock.state != PlainFileState::Read) return 0;
  const std::string& text = lock.bytes;
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  long pid = 0;
  const auto result = std::from_chars(text.data() + first, text.data() + text.size(), pid);
  return result.ec == std::errc() && pid > 0 ? pid : 0;
}

// The lock names of a device: its own, and those of the device a link leads to.
std::vector<std::string> LockNamesOf(const fs::path& device) {
  std::vector<std::string> names{LockNameOf(device)};
  std::error_code ec;
  const fs::path resolved = fs::canonical(device, ec);
  if (!ec && resolved != device) {
    names.push_back(LockNameOf(resolved));
    names.push_back("LCK.." + resolved.filename().string());
  }
  return names;
}

// The lock files an open under way may read, kept where a signal handler can
// read them without allocating.
constexpr int kMostWatched = 8;
constexpr std::size_t kLongestPath = 512;
char watched[kMostWatched][kLongestPath];
std::atomic<int> watchedCount{0};

}  // namespace

std::vector<fs::path> LockFolders() {
  if (const char* named = std::getenv("DIALSET_LOCK_FOLDERS")) {
    std::vector<fs::path> folders;
    std::string_view rest = named;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(std::string(folder));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return folders;
  }
  return {"/var/lock", "/run/lock"};
}

std::string LockNameOf(const fs::path& device) {
  std::string name = device.string();
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  for (char& ch : name)
    if (ch == '/') ch = '_';
  return "LCK.." + name;
}

long LockOwnerOf(const fs::path& device, const std::vector<fs::path>& folders) {
  const std::vector<std::string> names = LockNamesOf(device);
  for (const fs::path& folder : folders)
    for (const auto& name : names)
      if (const long pid = PidInLockFile(folder / name); pid != 0) return pid;
  return 0;
}

std::optional<std::string> StrangeLockOf(const fs::path& device,
                                         const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders)
    for (const auto& name : LockNamesOf(device)) {
      const fs::path file = folder / name;
      if (const auto what = NotAPlainFile(file))
        return file.string() + " is " + *what + ", not a lock file";
    }
  return std::nullopt;
}

void ExpectLockReads(const fs::path& device) {
  watchedCount = 0;
  int count = 0;
  const std::string name = LockNameOf(device);
  for (const char* folder : kPortLayerLockFolders) {
    const std::string path = std::string(folder) + "/" + name;
    if (count == kMostWatched || path.size() >= kLongestPath) break;
    std::memcpy(watched[count], path.c_str(), path.size() + 1);
    ++count;
  }
  watchedCount = count;
}

void EndLockReads() {
  watchedCount = 0;
}

bool LockReadsUnderWay() noexcept {
  return watchedCount > 0;
}

void WakeLockReaders() noexcept {
  const int count = watchedCount;
  for (int i = 0; i < count && i < kMostWatched; ++i) {
    // FIFOs only, opened without waiting and without following a link.
    struct stat info {};
    if (::lstat(watched[i], &info) != 0 || !S_ISFIFO(info.st_mode)) continue;
    const int fd = ::open(watched[i], O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace dialset
