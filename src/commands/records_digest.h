#pragma once
#include <string>
#include <vector>

namespace dialset {

// The proof on paper of what a unit holds: the first 16 hex digits of the
// SHA-256 of its 24 records, one after another, each exactly as it travelled
// (24 bytes), in groups of four for reading aloud, e.g. "3f2a 9c01 77be 0d4e".
// A report prints it and `dialset-cli read` prints it again a year later: the
// two agree only while the unit holds every byte the report was signed for.
// Empty unless there are exactly 24 records.
std::string RecordsDigest(const std::vector<std::string>& records);

}  // namespace dialset
