/*
 * Checks the palette line in both directions: a configuration formatted into 88 comma-separated
 * fields, and such a line split and parsed back. Formatting is held against hand-written lines and
 * against the field table, so a mistake shared by writer and reader does not pass as a clean round
 * trip. Reading is driven by lines built from numbered fields or from the defaults line with one
 * field swapped. Field numbers count from 1, hence the "- 1" at each index. The date is written
 * out but does not come back, so comparisons zero it first.
 */
#include "palettes/palette_record.h"

#include <gtest/gtest.h>

#include "model/defaults.h"
#include "palette_fixtures.h"

namespace dialset {
namespace {

using test::FilledGreenArea;
using test::kDefaultsLine;
using test::kFilledLine;

// The fields of a line that holds no comma inside a text.
std::vector<std::string> NaiveSplit(std::string line) {
  // Cuts the line end off; a line without CR stays whole, since find then gives npos. The fields
  // keep their quotes, which lets the tests tell a bare field from a quoted one.
  line = line.substr(0, line.find('\r'));
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    // At the last field comma is npos and the length becomes huge; substr clamps it to the end of
    // the line.
    out.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// n quoted fields "1" .. "n", joined by commas.
std::string QuotedFields(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) {
    if (i > from) out += ',';
    out += '"' + std::to_string(i) + '"';
  }
  return out;
}

// What a parsed palette must equal: the parser leaves the three date indices at 0 whatever the
// line says.
UnitConfiguration WithoutDate(UnitConfiguration c) {
  c.YearIndex = c.MonthIndex = c.DateIndex = 0;
  return c;
}

TEST(PaletteRecordFormat, StartUpDefaultsGiveTheKnownLine) {
  EXPECT_EQ(FormatPaletteRecord(GreenAreaDefaults({2007, 5, 17})), kDefaultsLine);
}

TEST(PaletteRecordFormat, FilledGreenAreaGivesTheKnownLine) {
  EXPECT_EQ(FormatPaletteRecord(FilledGreenArea()), kFilledLine);
}

TEST(PaletteRecordFormat, OnlyTheStaffAssistColourIsBareAndReservedFieldsAreEmpty) {
  const auto fields = NaiveSplit(FormatPaletteRecord(GreenAreaDefaults({2007, 5, 17})));
  // The sum: 7 sources of 8 fields (56), 6 for presence (62), 6 site fields and 2 reserved (70), 7
  // priorities and 2 reserved (79), then 9 more make 88.
  ASSERT_EQ(fields.size(), 88u);
  for (int i = 0; i < 88; ++i) {
    const std::string& f = fields[i];
    const int number = i + 1;
    SCOPED_TRACE("field " + std::to_string(number));
    // The seventh source ends at 7 * 8 = 56, its colour. The other sources' colours, at 8, 16 and
    // so on up to 48, stand in quotes.
    if (number == 56) {
      EXPECT_EQ(f, "12648384");  // the staff assist light, off
    } else if (number == 69 || number == 70 || number == 78 || number == 79) {
      EXPECT_EQ(f, "");
    } else {
      ASSERT_GE(f.size(), 2u);
      EXPECT_EQ(f.front(), '"');
      EXPECT_EQ(f.back(), '"');
    }
  }
  const std::string line = FormatPaletteRecord(GreenAreaDefaults({2007, 5, 17}));
  EXPECT_NE(line.find(R"("17","",,,"6")"), std::string::npos);  // serial number, 69, 70, prio
  EXPECT_NE(line.find(R"("6",,,"")"), std::string::npos);       // staff assist prio, 78, 79
}

// Every field at the places its row of the field table gives, both ways.
TEST(PaletteRecordFormat, EveryFieldStandsAtItsPlacesInTheLine) {
  UnitConfiguration green;
  // Each value is made from the field's own id, so two swapped places cannot go unnoticed. Id 12,
  // for example, would give the text "v12", or plain 12 for a date index, and a light's colour
  // would be 1012.
  for (const Field& f : Fields()) {
    const int number = static_cast<int>(f.id);
    if (f.kind == FieldKind::DateIndex)
      DateIndexOf(green, f.id) = number;
    else
      TextOf(green, f.id) = "v" + std::to_string(number);
    if (f.kind == FieldKind::Light) LightColourOf(green, f.id) = 1000 + number;
  }
  const std::string line = FormatPaletteRecord(green);
  const auto fields = NaiveSplit(line);
  ASSERT_EQ(fields.size(), 88u);
  const ParsedPalette parsed = ParsePaletteRecord(line);
  ASSERT_TRUE(parsed.values);
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.greenControl);
    const std::string number = std::to_string(static_cast<int>(f.id));
    const std::string value = f.kind == FieldKind::DateIndex ? number : "v" + number;
    EXPECT_EQ(fields[static_cast<size_t>(f.palette.value - 1)], '"' + value + '"');
    // Date indices are checked in the written line but not in the parsed values, where they are
    // dropped.
    if (f.kind != FieldKind::DateIndex) {
      EXPECT_EQ(TextOf(*parsed.values, f.id), value);
    }
    if (f.kind != FieldKind::Light) continue;
    const std::string colour = std::to_string(1000 + static_cast<int>(f.id));
    EXPECT_EQ(fields[static_cast<size_t>(f.palette.colour - 1)],
              f.palette.bareColour ? colour : '"' + colour + '"');
    EXPECT_EQ(LightColourOf(*parsed.values, f.id), 1000 + static_cast<int>(f.id));
  }
}

TEST(PaletteRecordFormat, ValuesThatCannotTravelAreFound) {
  // This area has commas in a phone number and in the facility name and still passes, because the
  // quotes carry them. A quote or a line break has no such cover: the reader ends a text at the
  // next quote and knows no doubling.
  auto clean = FilledGreenArea();
  EXPECT_FALSE(FirstUnstorableText(clean));

  struct Case {
    FieldId field;
    std::string text;
    char character;
  };
  const Case cases[] = {
      {UnitField(UnitMember::FacilityName), "Ward\"7", '"'},
      {UnitField(UnitMember::SerialNr), "\"", '"'},
      {SourceField(CallSource::StaffAsist, SourceMember::PhNr2), "1\r2", '\r'},
      {UnitField(UnitMember::CancelByPhone), "\n", '\n'},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so the text just set is the one fault there is to find.
    auto config = clean;
    TextOf(config, c.field) = c.text;
    const auto found = FirstUnstorableText(config);
    ASSERT_TRUE(found) << c.text;
    EXPECT_EQ(found->field, c.field);
    EXPECT_EQ(found->character, c.character);
  }
}

TEST(PaletteRecordRead, StoredLinesReadBackWhole) {
  for (const auto& config : {FilledGreenArea(), GreenAreaDefaults({2007, 5, 17})}) {
    const ParsedPalette parsed = ParsePaletteRecord(FormatPaletteRecord(config));
    ASSERT_TRUE(parsed.values);
    EXPECT_EQ(parsed.fault, PaletteFault::None);
    EXPECT_EQ(*parsed.values, WithoutDate(config));
  }
  // Reads the hand-written line as well, which ties the reader to known values and not just to
  // what the writer produces.
  const auto filled = ParsePaletteRecord(kFilledLine);
  ASSERT_TRUE(filled.values);
  EXPECT_EQ(filled.values->FacilityName, "St.Mary's,Ward-7");
  // Field 48 holds 8388608 = 128 * 65536, so blue sits in the highest of the three colour bytes.
  EXPECT_EQ(filled.values->Source(CallSource::CodeBlue).LightColour, Rgb(0, 0, 128));
}

struct SplitCase {
  const char* name;
  std::string content;
  // Expected field (1-based) and its value; 0 when the content is too short.
  int field;
  std::string value;
};

TEST(PaletteRecordRead, FieldsFollowTheReadingRules) {
  // Fields 2 to 88 with their leading comma: a case puts its own first field in front and has a
  // full line.
  const std::string tail87 = "," + QuotedFields(2, 88);
  // The short contents mark the limits. A comma followed by a line end gives an empty field 88,
  // while a comma as the very last byte opens no field and leaves 87. Fields 1 to 43 and 45 to 88
  // on two lines are 43 + 44 = 87, since the break between them separates just as a comma would.
  const SplitCase cases[] = {
      {"a comma inside quotes belongs to the text", R"("a,b")" + tail87, 1, "a,b"},
      {"an unquoted field runs up to the comma", "ab cd" + tail87, 1, "ab cd"},
      {"what follows a closing quote is dropped", R"("ab"cd)" + tail87, 1, "ab"},
      {"an empty field is empty", QuotedFields(1, 9) + ",," + QuotedFields(11, 88), 10, ""},
      {"CR LF separates as a comma does", QuotedFields(1, 44) + "\r\n" + QuotedFields(45, 88), 45,
       "45"},
      {"LF alone separates", QuotedFields(1, 44) + "\n" + QuotedFields(45, 88), 45, "45"},
      {"CR alone separates", QuotedFields(1, 44) + "\r" + QuotedFields(45, 88), 45, "45"},
      {"the last field needs no line end", QuotedFields(1, 88), 88, "88"},
      {"an unclosed quote runs to the end", QuotedFields(1, 87) + ",\"8,8", 88, "8,8"},
      {"more fields are ignored", QuotedFields(1, 88) + ",\"x\",\"y\"\r\n", 88, "88"},
      {"a second line is ignored", QuotedFields(1, 88) + "\r\n" + "junk\r\n", 88, "88"},
      {"an empty last field before the line end", QuotedFields(1, 87) + ",\r\n", 88, ""},
      {"an empty file", "", 0, ""},
      {"a lone line end", "\r\n", 0, ""},
      {"87 fields", QuotedFields(1, 87) + "\r\n", 0, ""},
      {"87 fields and a comma at the very end", QuotedFields(1, 87) + ",", 0, ""},
      {"88 fields over two lines but one missing",
       QuotedFields(1, 43) + "\r\n" + QuotedFields(45, 88) + "\r\n", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fields = SplitPaletteFields(c.content);
    // Too few fields must fail at both levels: no split result, and from the parser a
    // MissingFields fault without values.
    if (c.field == 0) {
      EXPECT_FALSE(fields);
      EXPECT_EQ(ParsePaletteRecord(c.content).fault, PaletteFault::MissingFields);
      EXPECT_FALSE(ParsePaletteRecord(c.content).values);
      continue;
    }
    ASSERT_TRUE(fields);
    // Surplus fields and further lines are cut off, so the count is exactly 88 even for longer
    // contents.
    ASSERT_EQ(fields->size(), 88u);
    EXPECT_EQ((*fields)[c.field - 1], c.value);
  }
}

// The defaults line with one field replaced.
std::string DefaultsWith(int number, const std::string& field) {
  // The replacement goes in as given, so callers write the quotes themselves and can test bare
  // fields too. A number outside 1 to 88 makes at() throw.
  auto fields = NaiveSplit(kDefaultsLine);
  fields.at(number - 1) = field;
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line + "\r\n";
}

TEST(PaletteRecordRead, ColourFieldsMustHoldAColourNumber) {
  struct Case {
    int field;
    std::string text;
  };
  // Fields 8, 16, 48 and 56 are source colours and 62 is the presence light's. Signs, fractions,
  // exponents and empty fields are refused, quoted or bare. 16777216 is one above the largest
  // colour, 0xFFFFFF, and 99999999999 does not fit a 32-bit int.
  const Case bad[] = {
      {8, R"("abc")"}, {8, R"("")"}, {16, R"("12.5")"},     {48, R"("-5")"},          {56, "+5"},
      {56, ""},        {56, "1e3"},  {62, R"("16777216")"}, {62, R"("99999999999")"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(std::to_string(c.field) + ": " + c.text);
    const ParsedPalette parsed = ParsePaletteRecord(DefaultsWith(c.field, c.text));
    EXPECT_FALSE(parsed.values);
    EXPECT_EQ(parsed.fault, PaletteFault::ColourNotANumber);
    EXPECT_EQ(parsed.faultField, c.field);
  }

  struct Good {
    int field;
    std::string text;
    int colour;
  };
  // Both ends of the range, 0 and 16777215, are accepted, and so are spaces around the digits.
  const Good good[] = {
      {8, R"("0")", 0},
      {56, "16777215", 16777215},
      {62, R"(" 8421631 ")", 8421631},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(std::to_string(c.field) + ": " + c.text);
    const ParsedPalette parsed = ParsePaletteRecord(DefaultsWith(c.field, c.text));
    ASSERT_TRUE(parsed.values);
    // Maps the field number to the member it fills. A new field in the list above needs its own
    // branch here, or it is compared with the presence light.
    const int colour = c.field == 8    ? parsed.values->Source(CallSource::CallButt).LightColour
                       : c.field == 56 ? parsed.values->Source(CallSource::StaffAsist).LightColour
                                       : parsed.values->StaffINLightColour;
    EXPECT_EQ(colour, c.colour);
  }
}

TEST(PaletteRecordRead, DateAndReservedFieldsAreNotChecked) {
  // 65 and 67 belong to the date, 69 and 79 are reserved. None of them reaches the parsed values,
  // so nonsense there must not make a palette unreadable.
  const std::pair<int, std::string> cases[] = {
      {65, R"("not a year")"}, {67, ""}, {69, "anything"}, {79, R"("x")"}};
  for (const auto& [field, text] : cases)
    EXPECT_TRUE(ParsePaletteRecord(DefaultsWith(field, text)).values) << field << ": " << text;
}

TEST(PaletteRecordRead, TextsAreKeptAsStoredWhateverTheirKind) {
  // Captions outside their cycles and over-long texts pass the format; the
  // window cuts texts to their widths when they are shown.
  const std::string longNumber(30, '7');
  std::string line = DefaultsWith(1, '"' + longNumber + '"');
  // Splitting at commas still works because the long number holds none. It also drops the line
  // end, which is added again before parsing.
  auto fields = NaiveSplit(line);
  fields[3] = R"("maybe")";  // CallButt Redial1
  line.clear();
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  const ParsedPalette parsed = ParsePaletteRecord(line + "\r\n");
  ASSERT_TRUE(parsed.values);
  EXPECT_EQ(parsed.values->Source(CallSource::CallButt).PhNr1, longNumber);
  EXPECT_EQ(parsed.values->Source(CallSource::CallButt).Redial1, "maybe");
}

}  // namespace
}  // namespace dialset
