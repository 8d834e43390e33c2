#pragma once
#include <cstdio>
#include <cstdlib>

namespace dialset::fuzz {

// A broken invariant is a finding: name it and stop, so that libFuzzer keeps
// the input that led here.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace dialset::fuzz

#define FUZZ_REQUIRE(condition) \
  ((condition) ? void(0) : ::dialset::fuzz::Fail(#condition, __FILE__, __LINE__))
