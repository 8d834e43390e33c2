#include "history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dialset {

namespace {

constexpr int kNoSurprises = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileCheck Refused(const std::filesystem::path& file, int error) {
  // ELOOP: a link stands there; ENXIO: a FIFO or socket with nobody at the other end.
  if (error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV)
    return {FileState::NotAFile, file.string() + " is not a regular file"};
  return {FileState::Unreachable, "cannot open " + file.string() + ": " + std::strerror(error)};
}

}  // namespace

FileCheck PrepareHistoryFile(const std::filesystem::path& file) {
  const char* name = file.c_str();
  bool made = true;
  int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | kNoSurprises, kPrivate);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(name, O_RDWR | kNoSurprises);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      fd = ::open(name, O_RDONLY | kNoSurprises);
  }
  if (fd < 0) return Refused(file, errno);
  const Descriptor open(fd);

  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return {FileState::Unreachable,
            "cannot look at " + file.string() + ": " + std::strerror(errno)};
  if (!S_ISREG(st.st_mode)) return {FileState::NotAFile, file.string() + " is not a regular file"};
  // The umask may have taken rights away from a new file, never given more;
  // a file of ours keeps only its owner's rights. Another account's file is
  // not ours to change.
  if (made && ::fchmod(fd, kPrivate) != 0)
    return {FileState::Unreachable,
            "cannot make " + file.string() + " private: " + std::strerror(errno)};
  if (!made && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    (void)::fchmod(fd, st.st_mode & S_IRWXU);  // a read-only file system keeps its mode
  return {FileState::Ready, {}};
}

}  // namespace dialset
