/*
 * Turns seconds into whole units by integer division, changing unit at two of the next: 119 gives
 * "119 s", 120 "2 min".
 */
#include "model/duration_words.h"

namespace dialset {

std::string DurationWords(long long seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds < 120) return std::to_string(seconds) + " s";
  if (seconds < 2 * 3600) return std::to_string(seconds / 60) + " min";
  if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " h";
  return std::to_string(seconds / 86400) + " days";
}

}  // namespace dialset
