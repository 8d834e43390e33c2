#pragma once
#include <algorithm>
#include <string>

namespace dialset::test {

// The receive side of a serial port in memory: like the real one it holds
// at most 25 characters; the rest wait on the line until there is room, and
// discarding drops both.
class ReceiveBuffer {
 public:
  static constexpr size_t kCapacity = 25;

  void Arrive(const std::string& bytes) {
    line_ += bytes;
    Fill();
  }
  int Count() const { return static_cast<int>(held_.size()); }
  void Discard() {
    held_.clear();
    line_.clear();
  }
  std::string Take() {
    std::string taken = std::move(held_);
    held_.clear();
    Fill();
    return taken;
  }

 private:
  void Fill() {
    const size_t room = kCapacity - std::min(kCapacity, held_.size());
    held_ += line_.substr(0, room);
    line_.erase(0, room);
  }

  std::string held_;  // what the port holds for the program
  std::string line_;  // arrived, waiting for room
};

}  // namespace dialset::test
