/*
 * Finds a palette's file from its number and carries its bytes to and from the disk without
 * looking at their format. Both directions rest on the plain file helpers. Reading caps the size
 * by the field table and turns the helper's outcome into a palette state, with a reason where the
 * user needs one.
 */
#include "palette_file.h"

#include <algorithm>

#include "model/field_table.h"
#include "model/plain_file.h"
#include "palette_record.h"

namespace dialset {

std::string PaletteFileName(int number) {
  return "palette_" + std::to_string(number);
}

std::size_t LongestPaletteFile() {
  // The largest colour, 0xFFFFFF, is 16777215 in decimal: 8 digits.
  int widest = 8;  // a colour number's digits
  // Both areas' widths count, so the cap covers the wider of the two.
  for (const Field& field : Fields()) widest = std::max({widest, field.width, field.yellowWidth});
  // Each field quoted and followed by a comma, the line by CR LF.
  return static_cast<std::size_t>(kPaletteFieldCount) * (static_cast<std::size_t>(widest) + 3) + 2;
}

std::optional<std::string> WritePaletteFile(const std::filesystem::path& folder, int number,
                                            std::string_view content) {
  return ReplacePlainFile(folder / PaletteFileName(number), content, Replace::PlainFileOnly);
}

PaletteFileContent ReadPaletteFile(const std::filesystem::path& folder, int number) {
  PaletteFileContent result;
  PlainFileRead file = ReadPlainFile(folder / PaletteFileName(number), LongestPaletteFile());
  switch (file.state) {
    case PlainFileState::Read:
      result.state = PaletteFileState::Read;
      result.bytes = std::move(file.bytes);
      break;
    case PlainFileState::Missing:
      result.state = PaletteFileState::Missing;
      break;
    case PlainFileState::TooLarge:
      result.state = PaletteFileState::TooLarge;
      break;
    // The reason is set into a sentence here, so it must read as a noun phrase; the one below is
    // passed on unchanged.
    case PlainFileState::NotAFile:
      result.state = PaletteFileState::Unreadable;
      result.reason = "it is " + file.reason + ", not a plain file: DialSet does not open it";
      break;
    case PlainFileState::Unreadable:
      result.state = PaletteFileState::Unreadable;
      result.reason = file.reason;
      break;
  }
  return result;
}

}  // namespace dialset
