/*
 * Checks how a plan's bytes are recognised as UTF-8, Latin-1 or Windows-1252, and how they then
 * become the one-byte text of a CSV cell. Detection yields the same PlanEncoding that the
 * conversion takes, so a wrong guess in the first step would change the text made in the second.
 * Tables of cases drive both steps, and a plain test covers the Windows-1252 code points between
 * them.
 */
#include "plan/plan_encoding.h"

#include <gtest/gtest.h>

namespace dialset::test {
namespace {

struct EncodingCase {
  const char* name;
  std::string content;
  PlanEncoding encoding;
  // An offset from the start of the content, the mark included: in MarkThenLatin1 the mark fills 0
  // to 2, 0x41 is at 3 and the stray 0xFC at 4.
  std::optional<size_t> strayByte = std::nullopt;
  size_t markLength = 0;
};

class PlanEncodingDetection : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PlanEncodingDetection, IsStrict) {
  const EncodingCase& c = GetParam();
  const PlanTextEncoding found = DetectPlanEncoding(c.content);
  EXPECT_EQ(found.encoding, c.encoding);
  EXPECT_EQ(found.strayByte, c.strayByte);
  EXPECT_EQ(found.markLength, c.markLength);
}

// Without a mark or a valid multi-byte character, a byte from 0x80 to 0x9F decides for
// Windows-1252: 0xE2 0x82 has one, 0xC0 0xAF has none and is Latin-1. A bad sequence is reported
// at its lead byte, so 0xC3 0xA9 0xE2 0x82 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanEncodingDetection,
    ::testing::Values(
        EncodingCase{"Ascii", "RoomNr\n201\n", PlanEncoding::Utf8},
        EncodingCase{"Empty", "", PlanEncoding::Utf8},
        EncodingCase{"Utf8", "A\nZ\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80\n",
                     PlanEncoding::Utf8},
        EncodingCase{"MarkOnly", "\xEF\xBB\xBF", PlanEncoding::Utf8, std::nullopt, 3},
        EncodingCase{"Latin1", "A\nZ\xFCrich\xA0\xFF\n", PlanEncoding::Latin1},
        EncodingCase{"Windows1252Euro", "A\n\x80 5\n", PlanEncoding::Windows1252},
        EncodingCase{"Windows1252LastOfItsRange", "A\n\x9F\xE9\n", PlanEncoding::Windows1252},
        // Broken UTF-8 with no valid multi-byte character: single bytes.
        EncodingCase{"OverlongIsNoUtf8", "A\n\xC0\xAF\n", PlanEncoding::Latin1},
        EncodingCase{"CutOffSequenceAlone", "A\n\xE2\x82", PlanEncoding::Windows1252},
        // Valid multi-byte UTF-8 and a byte that is not: the first such byte.
        EncodingCase{"StrayByte", "A\n\xC3\xA9\xFC\xFC\n", PlanEncoding::Utf8, 4},
        EncodingCase{"StrayByteFirst", "\xE9 \xC3\xA9", PlanEncoding::Utf8, 0},
        EncodingCase{"CutOffAtTheEnd", "\xC3\xA9\xE2\x82", PlanEncoding::Utf8, 2},
        EncodingCase{"Surrogate", "\xC3\xA9\xED\xA0\x80", PlanEncoding::Utf8, 2},
        EncodingCase{"BeyondU10FFFF", "\xC3\xA9\xF4\x90\x80\x80", PlanEncoding::Utf8, 2},
        EncodingCase{"MarkThenLatin1", "\xEF\xBB\xBF\x41\xFC", PlanEncoding::Utf8, 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Windows1252, MapsItsHighRangeAsWindowsDoes) {
  // The bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) must map to themselves.
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x41, 0x41},   {0x80, 0x20AC}, {0x81, 0x81},   {0x8A, 0x0160}, {0x8D, 0x8D},
      {0x8F, 0x8F},   {0x90, 0x90},   {0x93, 0x201C}, {0x96, 0x2013}, {0x9D, 0x9D},
      {0x9F, 0x0178}, {0xA0, 0xA0},   {0xE9, 0xE9},   {0xFF, 0xFF}};
  for (const auto& [byte, code] : cases) EXPECT_EQ(FromWindows1252(byte), code) << int(byte);
}

struct Latin1Case {
  const char* name;
  std::string bytes;
  PlanEncoding encoding;
  std::string latin1;
  bool beyond;
};

class AsLatin1 : public ::testing::TestWithParam<Latin1Case> {};

TEST_P(AsLatin1, KeepsOneByteACharacterAndMarksWhatItCannotKeep) {
  const Latin1Case& c = GetParam();
  CsvCell cell;
  AppendAsLatin1(c.bytes, c.encoding, cell);
  EXPECT_EQ(cell.text, c.latin1);
  EXPECT_EQ(cell.beyondLatin1, c.beyond);
}

// One '?' replaces a whole character, so the three bytes of the euro sign leave a single one. 0x85
// is kept in Latin-1 but is U+2026 in Windows-1252, which one byte cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsLatin1,
    ::testing::Values(
        Latin1Case{"Utf8", "Caf\xC3\xA9\xC3\xBF", PlanEncoding::Utf8, "Caf\xE9\xFF", false},
        Latin1Case{"Utf8Euro", "5\xE2\x82\xAC", PlanEncoding::Utf8, "5?", true},
        Latin1Case{"Utf8Broken", "a\xFC", PlanEncoding::Utf8, "a?", true},
        Latin1Case{"Latin1", "Caf\xE9\x85", PlanEncoding::Latin1, "Caf\xE9\x85", false},
        Latin1Case{"Windows1252", "Caf\xE9\x85", PlanEncoding::Windows1252, "Caf\xE9?", true},
        Latin1Case{"Windows1252Undefined", "\x8F\xE9", PlanEncoding::Windows1252, "\x8F\xE9",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialset::test
