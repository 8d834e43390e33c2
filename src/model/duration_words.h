#pragma once
#include <string>

namespace dialset {

// How long something lasted, in the unit a person reads at a glance:
// "12 s", "5 min", "3 h", "2 days".
std::string DurationWords(long long seconds);

}  // namespace dialset
