/*
 * Finds out which encoding a plan's bytes are in and turns its fields into Latin-1.
 * DetectPlanEncoding looks at the whole content, and the encoding it finds selects how
 * AppendAsLatin1 reads a field. Both use Utf8At, so they agree on what valid UTF-8 is.
 */
#include "plan/plan_encoding.h"

namespace dialset {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Utf8Sequence {
  std::size_t length = 0;  // 0: no valid sequence starts here
  char32_t code = 0;
};

// The valid UTF-8 sequence at `i`: no overlong form, no surrogate, nothing
// beyond U+10FFFF, not cut off by the end.
Utf8Sequence Utf8At(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return {1, lead};
  std::size_t extra = 0;
  char32_t code = 0;
  // The smallest code that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // `i` must lie inside `bytes`. A three-byte lead with two bytes left has extra 2 against 2, so
  // it is refused before the loop can read past the end.
  if (extra >= bytes.size() - i) return {};
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return {};
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {extra + 1, code};
}

void Append(char32_t code, CsvCell& cell) {
  if (code > 0xFF) {
    cell.beyondLatin1 = true;
    cell.text += '?';
  } else {
    cell.text += static_cast<char>(static_cast<unsigned char>(code));
  }
}

}  // namespace

char32_t FromWindows1252(unsigned char byte) {
  // 0x80 to 0x9F; 0 marks the five bytes the encoding leaves undefined.
  static constexpr char32_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Outside this range the byte is already its own code. Inside it, 0x80 gives 0x20AC, while the
  // undefined 0x81 stays 0x81.
  if (byte < 0x80 || byte > 0x9F) return byte;
  const char32_t code = kHigh[byte - 0x80];
  return code == 0 ? byte : code;
}

PlanTextEncoding DetectPlanEncoding(std::string_view content) {
  PlanTextEncoding found;
  const bool mark = content.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  if (mark) found.markLength = kUtf8Mark.size();
  // A mark alone settles on UTF-8, so a broken byte after it is reported as stray and does not
  // turn the file into a single-byte one.
  bool multiByte = mark;
  bool c1Range = false;
  std::optional<std::size_t> firstBroken;
  for (std::size_t i = found.markLength; i < content.size();) {
    const auto byte = static_cast<unsigned char>(content[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (byte <= 0x9F) c1Range = true;
    const Utf8Sequence sequence = Utf8At(content, i);
    if (sequence.length == 0) {
      // The scan goes on after a broken byte, because a valid sequence further on changes the
      // verdict from a single-byte encoding to damaged UTF-8.
      if (!firstBroken) firstBroken = i;
      ++i;
      continue;
    }
    // Once a valid sequence is seen the file is UTF-8 or refused, so the
    // bytes inside it need not count for Windows-1252.
    multiByte = true;
    i += sequence.length;
  }
  // Plain ASCII and empty content end here too, as UTF-8.
  if (!firstBroken) {
    found.encoding = PlanEncoding::Utf8;
  } else if (multiByte) {
    found.encoding = PlanEncoding::Utf8;
    found.strayByte = firstBroken;
  } else {
    // The two encodings differ only in 0x80 to 0x9F: a lone FC gives Latin-1, and an 80 besides it
    // gives Windows-1252.
    found.encoding = c1Range ? PlanEncoding::Windows1252 : PlanEncoding::Latin1;
  }
  return found;
}

void AppendAsLatin1(std::string_view bytes, PlanEncoding encoding, CsvCell& cell) {
  switch (encoding) {
    case PlanEncoding::Latin1:
      cell.text += bytes;
      return;
    case PlanEncoding::Windows1252:
      for (const char c : bytes) Append(FromWindows1252(static_cast<unsigned char>(c)), cell);
      return;
    case PlanEncoding::Utf8:
      break;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence sequence = Utf8At(bytes, i);
    if (sequence.length == 0) {
      // This code lies above 0xFF, so Append writes "?" and marks the cell; moving on by one byte
      // lets the next valid sequence be read.
      Append(0xFFFD, cell);
      ++i;
    } else {
      Append(sequence.code, cell);
      i += sequence.length;
    }
  }
}

}  // namespace dialset
