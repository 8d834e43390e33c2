/*
 * Decides what may stand as a technician's name, keeps that name in a file of the working folder,
 * and reports the PC's name. KeepTechnicianName and ReadTechnicianName run the same check, so a
 * file changed by another program gives an empty name, never an unchecked one. The check decodes
 * the UTF-8 first, because its length and character rules apply to characters and not to bytes.
 * PcName stands apart from this and uses no file.
 */
#include "model/technician.h"

#include <unistd.h>

#include <climits>

#include "model/plain_file.h"

namespace dialset {

namespace {

// The code points of a UTF-8 text, or nothing when it is not UTF-8.
std::optional<std::u32string> CodePoints(std::string_view text) {
  std::u32string points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    // Length 0 means a byte that cannot start a character. The size test keeps the loop below from
    // reading past a character cut off at the end.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead byte's own bits. For the bytes C3 A9, 0xC3 & 0x1F is 3, and (3 << 6)
    // | 0x29 gives 0xE9.
    char32_t point = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return std::nullopt;
      point = (point << 6) | (next & 0x3f);
    }
    // The least value for each length, indexed by that length. C0 80 would decode to 0, below
    // 0x80, and is refused as an overlong form.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
      return std::nullopt;
    points += point;
    i += length;
  }
  return points;
}

}  // namespace

std::string TechnicianNameProblem(std::string_view name) {
  const std::optional<std::u32string> points = CodePoints(name);
  if (!points) return "is not UTF-8 text";
  if (points->empty()) return "is empty";
  if (points->size() > kTechnicianNameLongest)
    return "is longer than " + std::to_string(kTechnicianNameLongest) + " characters";
  for (const char32_t c : *points)
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 || c == 0x200e ||
        c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
      return "holds a control character";
  if (points->front() == ' ' || points->back() == ' ') return "begins or ends with a blank";
  return {};
}

std::string ReadTechnicianName(const std::filesystem::path& folder) {
  const PlainFileRead file = ReadPlainFile(folder / kTechnicianFileName, 4096);
  if (file.state != PlainFileState::Read) return {};
  std::string name = file.bytes;
  // A byte order mark would pass the name check as an ordinary character and stay in the name, so
  // it goes first.
  if (name.size() >= 3 && name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return TechnicianNameProblem(name).empty() ? name : std::string{};
}

std::optional<std::string> KeepTechnicianName(const std::filesystem::path& folder,
                                              std::string_view name) {
  if (const std::string problem = TechnicianNameProblem(name); !problem.empty())
    return "the name " + problem;
  return ReplacePlainFile(folder / kTechnicianFileName, std::string(name) + "\n");
}

std::string PcName() {
  char host[HOST_NAME_MAX + 1] = {};
  // One byte less than the array is offered, so the last byte stays zero and ends the text even if
  // the name is cut.
  if (gethostname(host, sizeof host - 1) != 0) return "unknown PC";
  std::string name;
  for (const char* c = host; *c && name.size() < 64; ++c)
    name += (*c > 0x20 && *c < 0x7f) ? *c : '?';
  return name.empty() ? "unknown PC" : name;
}

}  // namespace dialset
