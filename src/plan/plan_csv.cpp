#include "plan/plan_csv.h"

#include <optional>

namespace dialset {

namespace {

// The code points of valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF); nothing when the bytes are not UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + static_cast<size_t>(extra) >= bytes.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    out += code;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The splitter works on code points, so UTF-8 and Latin-1 take one path: a
// Latin-1 byte is its own code point.
class Splitter {
 public:
  explicit Splitter(CsvTable& table) : table_(table) {}

  bool Split(const std::u32string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      const char32_t c = text[i];
      if (atFieldStart_ && c == U'"') {
        quoted_ = true;
        atFieldStart_ = false;
        ++i;
        // Up to the closing quote; a doubled quote is one quote.
        for (;;) {
          if (i >= n) return Fail("a quoted field is never closed");
          if (text[i] == U'"') {
            if (i + 1 < n && text[i + 1] == U'"') {
              field_ += U'"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field_ += text[i++];
        }
        // After the closing quote: a separator, a record's end or the end.
        if (i < n && text[i] != U',' && text[i] != U'\n' &&
            !(text[i] == U'\r' && i + 1 < n && text[i + 1] == U'\n') &&
            !(text[i] == U'\r' && i + 1 == n))
          return Fail("text after a closing quote");
        continue;
      }
      if (c == U',') {
        EndField();
        ++i;
        continue;
      }
      if (c == U'\n' || (c == U'\r' && (i + 1 == n || text[i + 1] == U'\n'))) {
        EndRecord();
        i += c == U'\r' && i + 1 < n ? 2 : 1;
        continue;
      }
      if (c == U'"') return Fail("a quote inside a field that does not start with one");
      if (c == U'\r') return Fail("a carriage return without its line feed");
      atFieldStart_ = false;
      field_ += c;
      ++i;
    }
    if (!atFieldStart_ || !cells_.empty() || quoted_) EndRecord();
    return true;
  }

 private:
  void EndField() {
    CsvCell cell;
    for (const char32_t c : field_) {
      if (c > 0xFF) {
        cell.beyondLatin1 = true;
        cell.text += '?';
      } else {
        cell.text += static_cast<char>(static_cast<unsigned char>(c));
      }
    }
    cells_.push_back(std::move(cell));
    field_.clear();
    atFieldStart_ = true;
    quoted_ = false;
  }

  void EndRecord() {
    EndField();
    bool blank = true;
    for (const CsvCell& cell : cells_)
      if (!cell.text.empty()) blank = false;
    if (!blank) table_.rows.push_back({row_, std::move(cells_)});
    cells_.clear();
    ++row_;
  }

  bool Fail(const char* what) {
    table_.error = what;
    table_.errorRow = row_;
    table_.errorColumn = static_cast<int>(cells_.size()) + 1;
    return false;
  }

  CsvTable& table_;
  std::vector<CsvCell> cells_;
  std::u32string field_;
  bool atFieldStart_ = true;
  bool quoted_ = false;
  int row_ = 1;
};

}  // namespace

CsvTable ReadCsv(std::string_view content) {
  CsvTable table;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const bool bom = content.substr(0, kBom.size()) == kBom;
  if (bom) content.remove_prefix(kBom.size());
  std::u32string text;
  if (auto utf8 = DecodeUtf8(content)) {
    table.encoding = PlanEncoding::Utf8;
    text = std::move(*utf8);
  } else if (bom) {
    table.error = "the text starts with UTF-8's mark but is not UTF-8";
    table.errorRow = 1;
    table.errorColumn = 1;
    return table;
  } else {
    table.encoding = PlanEncoding::Latin1;
    for (const char c : content) text += static_cast<unsigned char>(c);
  }
  Splitter(table).Split(text);
  return table;
}

}  // namespace dialset
