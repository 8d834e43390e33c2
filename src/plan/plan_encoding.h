#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "plan/plan_csv.h"

namespace dialset {

// Which encoding a plan file's bytes are in, decided strictly, as the
// spreadsheets that write plans use them:
// - UTF-8 when the bytes are valid UTF-8 (after its mark, when it has one);
// - refused, naming the first byte that breaks it, when they hold valid
//   multi-byte UTF-8 (or its mark) and a byte that is not UTF-8: read as
//   anything else, the other characters would turn into two or three each;
// - otherwise Windows-1252 when a byte lies in 0x80 to 0x9F (a spreadsheet
//   on Windows writes "€" and typographic quotes there), else Latin-1.
struct PlanTextEncoding {
  PlanEncoding encoding = PlanEncoding::Utf8;
  std::size_t markLength = 0;  // UTF-8's mark in front: 3, else 0
  // The offset (in the whole content) of the first byte that breaks UTF-8
  // in a file that is UTF-8 elsewhere; nothing when the file is not refused.
  std::optional<std::size_t> strayByte;
};

PlanTextEncoding DetectPlanEncoding(std::string_view content);

// Appends the characters of `bytes` (text in `encoding`) to `cell`, one
// Latin-1 byte a character; a character beyond Latin-1 appends "?" and
// marks the cell. Bytes that are no character of the encoding (broken
// UTF-8) count as beyond Latin-1.
void AppendAsLatin1(std::string_view bytes, PlanEncoding encoding, CsvCell& cell);

// The code point of a Windows-1252 byte; the bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for themselves, as Windows
// reads them.
char32_t FromWindows1252(unsigned char byte);

}  // namespace dialset
