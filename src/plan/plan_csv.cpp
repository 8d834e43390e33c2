#include "plan/plan_csv.h"

#include <cstdio>
#include <optional>

#include "plan/plan_encoding.h"

namespace dialset {

namespace {

constexpr char kSeparators[] = {',', ';', '\t'};

// Splits bytes: the separator, the quotes and the line ends are ASCII, and a
// byte below 0x80 is never part of a multi-byte UTF-8 character, so every
// encoding takes this one path; each field is turned into Latin-1 once it
// ends. One pass, each byte looked at once or twice.
class Splitter {
 public:
  // With `countKnown`, only the header is split, and its cells are not kept
  // but counted when `countKnown` accepts them (KnownCount).
  Splitter(CsvTable& table, char separator, const PlanTextEncoding& encoding,
           const KnownColumn* countKnown = nullptr)
      : table_(table),
        separator_(separator),
        encoding_(encoding.encoding),
        stray_(encoding.strayByte),
        mark_(encoding.markLength > 0),
        headerOnly_(countKnown != nullptr),
        known_(countKnown) {}

  int KnownCount() const { return knownCount_; }

  // The split stopped at the byte that breaks the file's UTF-8.
  bool StoppedAtStrayByte() const { return strayFound_; }

  // `base` is the offset of `text` in the whole content, as the stray byte's.
  bool Split(std::string_view text, std::size_t base) {
    base_ = base;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && !(headerOnly_ && row_ > 1)) {
      const char c = text[i];
      if (atFieldStart_ && c == '"') {
        quoted_ = true;
        atFieldStart_ = false;
        ++i;
        // Up to the closing quote; a doubled quote is one quote.
        for (;;) {
          if (i >= n) return Fail("a quoted field is never closed");
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field_ += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (!Take(text, i)) return false;
          ++i;
        }
        // After the closing quote: a separator, a record's end or the end.
        if (i < n && text[i] != separator_ && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') &&
            !(text[i] == '\r' && i + 1 == n))
          return Fail("text after a closing quote");
        continue;
      }
      if (c == separator_) {
        EndField();
        ++i;
        continue;
      }
      if (c == '\n' || (c == '\r' && (i + 1 == n || text[i + 1] == '\n'))) {
        EndRecord();
        i += c == '\r' && i + 1 < n ? 2 : 1;
        continue;
      }
      if (c == '"') return Fail("a quote inside a field that does not start with one");
      if (c == '\r') return Fail("a carriage return without its line feed");
      atFieldStart_ = false;
      if (!Take(text, i)) return false;
      ++i;
    }
    if (row_ == 1 || !headerOnly_)
      if (!atFieldStart_ || !cells_.empty() || quoted_) EndRecord();
    return true;
  }

 private:
  // Adds the byte at `i` to the field, unless it is the stray one.
  bool Take(std::string_view text, size_t i) {
    if (stray_ && base_ + i == *stray_) {
      strayFound_ = true;
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(text[i])));
      return Fail(mark_ ? "the text starts with UTF-8's mark but is not UTF-8 (the byte " +
                              std::string(byte) + ")"
                        : "the byte " + std::string(byte) +
                              " is not UTF-8, though the rest of the text is: save the plan "
                              "as UTF-8 again");
    }
    field_ += text[i];
    return true;
  }

  void EndField() {
    CsvCell cell;
    AppendAsLatin1(field_, encoding_, cell);
    if (known_) {
      // Counted, not kept. An empty name is no column's: a header of a
      // million of them costs next to nothing.
      if (!cell.text.empty() && (*known_)(cell.text)) ++knownCount_;
    } else {
      cells_.push_back(std::move(cell));
    }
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

  bool Fail(const std::string& what) {
    table_.error = what;
    table_.errorRow = row_;
    table_.errorColumn = static_cast<int>(cells_.size()) + 1;
    return false;
  }

  CsvTable& table_;
  const char separator_;
  const PlanEncoding encoding_;
  const std::optional<std::size_t> stray_;
  const bool mark_;
  const bool headerOnly_;
  const KnownColumn* const known_;
  int knownCount_ = 0;
  bool strayFound_ = false;
  std::size_t base_ = 0;
  std::vector<CsvCell> cells_;
  std::string field_;
  bool atFieldStart_ = true;
  bool quoted_ = false;
  int row_ = 1;
};

// How many of the header's cells `known` accepts when `separator` splits
// it; -1 when the header's quoting breaks with it.
int KnownHeaderCells(std::string_view text, char separator, PlanEncoding encoding,
                     const KnownColumn& known) {
  CsvTable header;
  Splitter splitter(header, separator, {encoding, 0, std::nullopt}, &known);
  if (!splitter.Split(text, 0)) return -1;
  return splitter.KnownCount();
}

}  // namespace

CsvTable ReadCsv(std::string_view content, const KnownColumn& known) {
  CsvTable table;
  // A spreadsheet's "Unicode text" is UTF-16 with its mark: every other
  // byte a zero. Read as single bytes it would give a column of nonsense
  // for each name.
  if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
    table.error = "the text is UTF-16 (a spreadsheet's \"Unicode text\"): save the plan as CSV";
    table.errorRow = 1;
    table.errorColumn = 1;
    return table;
  }
  const PlanTextEncoding found = DetectPlanEncoding(content);
  table.encoding = found.encoding;
  const std::string_view text = content.substr(found.markLength);

  int best = -2;
  for (const char separator : kSeparators) {
    const int count = KnownHeaderCells(text, separator, found.encoding, known);
    if (count > best) best = count, table.separator = separator;
  }

  Splitter splitter(table, table.separator, found);
  splitter.Split(text, found.markLength);
  if (splitter.StoppedAtStrayByte()) table.rows.clear();
  return table;
}

CsvTable ReadCsv(std::string_view content) {
  return ReadCsv(content, [](std::string_view name) {
    return name.find_first_not_of(" \t") != std::string_view::npos;
  });
}

}  // namespace dialset
