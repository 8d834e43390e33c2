#pragma once
#include <string>
#include <string_view>

namespace dialset {

// The Green Area's one-character choices move to the next value of their
// cycle on each click. A caption outside the cycle (left by a palette or by
// Copy & Paste) restarts it.

// "" and any other caption give "Y"; "Y" gives "N"; "N" gives "Y".
std::string NextYesNo(std::string_view caption);

// As NextYesNo, except that any other caption stays as it is.
std::string NextAtSource(std::string_view caption);

// "1" to "5" give the next digit, "6" gives "1", anything else "1".
std::string NextPriority(std::string_view caption);

struct LightChoice {
  std::string caption;
  int colour = 0;
  bool operator==(const LightChoice&) const = default;
};

// "" -> W -> R -> G -> B -> "", with each letter's colour; any other caption
// gives no light on the row's off colour.
LightChoice NextLight(std::string_view caption, bool codeBlueRow);

}  // namespace dialset
