#pragma once
#include <sys/resource.h>

#include <csignal>

namespace dialset::test {

// Lets the process write no more than a few bytes into any file while it
// lives, as on a full disk: a write breaks off midway.
class FullDisk {
 public:
  FullDisk() {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    getrlimit(RLIMIT_FSIZE, &oldLimit_);
    rlimit small = oldLimit_;
    small.rlim_cur = 100;
    effective_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &oldLimit_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool effective() const { return effective_; }

 private:
  bool effective_ = false;
  rlimit oldLimit_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace dialset::test
