#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace dialset::test {

// The account that stands for another user of the PC.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs `step` in a child process as the account nobody when this process is
// root (as the tests are in CI), else as this user, who then stands for the
// other one. Returns whether the step succeeded. Only async-signal-safe calls
// belong in `step` (mkfifo, symlink, open...).
inline bool AsOtherAccount(const std::function<bool()>& step) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::_exit(step() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether `work` ends within `limit`. One that hangs is left behind on a
// thread of its own, so the test fails rather than hangs.
inline bool EndsWithin(std::chrono::milliseconds limit, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread worker([done, work = std::move(work)] {
    work();
    done->set_value();
  });
  const bool inTime = ended.wait_for(limit) == std::future_status::ready;
  if (inTime)
    worker.join();
  else
    worker.detach();
  return inTime;
}

}  // namespace dialset::test
