#include "model/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace dialset {

namespace fs = std::filesystem;

namespace {

std::string Describe(const struct stat& info, const fs::path& path) {
  switch (info.st_mode & S_IFMT) {
    case S_IFLNK: {
      char target[256] = {};
      const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
      return length > 0 ? "a link to " + std::string(target, static_cast<size_t>(length))
                        : std::string("a link");
    }
    case S_IFIFO:
      return "a FIFO";
    case S_IFSOCK:
      return "a socket";
    case S_IFCHR:
    case S_IFBLK:
      return "a device";
    case S_IFDIR:
      return "a folder";
    default:
      return "not a plain file";
  }
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

// A name beside `path` that nothing has yet: ".CommPort.k3J9xq".
fs::path FreshNameBeside(const fs::path& path, std::mt19937_64& random) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(8, 'x');
  for (char& ch : suffix) ch = kLetters[random() % (sizeof kLetters - 1)];
  return path.parent_path() / ("." + path.filename().string() + "." + suffix);
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> NotAPlainFile(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return Describe(info, path);
}

PlainFileRead ReadPlainFile(const fs::path& path, std::size_t limit) {
  PlainFileRead result;
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0) {
    const int error = errno;
    result.state = error == ENOENT ? PlainFileState::Missing : PlainFileState::Unreadable;
    result.reason = SystemReason(error);
    return result;
  }
  if (!S_ISREG(before.st_mode)) {
    result.state = PlainFileState::NotAFile;
    result.reason = Describe(before, path);
    return result;
  }
  // Something else may take the name between the look and the open: the open
  // itself neither follows a link nor waits for a FIFO's writer, and what it
  // opened must still be the regular file that was looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.state = error == ENOENT  ? PlainFileState::Missing
                   : error == ELOOP ? PlainFileState::NotAFile
                                    : PlainFileState::Unreadable;
    result.reason = error == ELOOP ? std::string("a link") : SystemReason(error);
    return result;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    result.state = PlainFileState::NotAFile;
    result.reason = Describe(opened, path);
    return result;
  }
  // One byte more than the limit tells a file at the limit from a larger one.
  std::string bytes(limit + 1, '\0');
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.reason = SystemReason(errno);
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  if (filled > limit) {
    result.state = PlainFileState::TooLarge;
    result.reason = "larger than " + std::to_string(limit) + " bytes";
    return result;
  }
  bytes.resize(filled);
  result.state = PlainFileState::Read;
  result.bytes = std::move(bytes);
  return result;
}

std::optional<std::string> ReplacePlainFile(const fs::path& path, std::string_view content,
                                            Replace what) {
  if (what == Replace::PlainFileOnly) {
    if (auto other = NotAPlainFile(path))
      return "it is " + *other + ", not a plain file: DialSet does not replace it";
  }
  std::mt19937_64 random(std::random_device{}());
  fs::path fresh;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    fresh = FreshNameBeside(path, random);
    // 0666: the umask decides, as for any file the user makes.
    fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return SystemReason(errno);
  }
  if (fd < 0) return SystemReason(EEXIST);
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(fresh.c_str());
    return written ? std::string("the file could not be written whole") : SystemReason(writeError);
  }
  // The rename replaces the entry at the name, a link itself included, and
  // never what a link leads to.
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    return SystemReason(error);
  }
  return std::nullopt;
}

}  // namespace dialset
