// The digest printed on the reports and by `dialset-cli read`: what sha256sum
// says of the 24 records one after another, cut and grouped for reading
// aloud, and another digest once any byte of any record is another.
#include "commands/records_digest.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <regex>

#include "model/defaults.h"
#include "model/parameter_list.h"

namespace dialset {
namespace {

// The list counts its records from 1 while the vector counts from 0, so record 1 becomes element
// 0.
std::vector<std::string> Records(const UnitConfiguration& unit) {
  ParameterList list;
  PackParameterList(unit, list);
  std::vector<std::string> records;
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

// Fills in several fields, so that the digest is tried on more than bare defaults.
std::vector<std::string> SomeUnit() {
  UnitConfiguration unit = GreenAreaDefaults({2026, 12, 14});
  unit.FacilityName = "StMary";
  unit.RoomNr = "0204";
  unit.SerialNr = "SN-204";
  unit.Source(CallSource::CallButt).PhNr1 = "0123456789";
  return Records(unit);
}

// An implementation that is not ours: the first 16 digits of sha256sum.
std::string Sha256sumHead(const std::vector<std::string>& records) {
  // Joined without separators, as any byte in between would give another sum.
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  QProcess sum;
  sum.start(QStringLiteral("sha256sum"), {});
  // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function that
  // returns a string.
  EXPECT_TRUE(sum.waitForStarted());
  sum.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // sha256sum reads its input to the end before it prints; without this close it would wait until
  // the time-out.
  sum.closeWriteChannel();
  EXPECT_TRUE(sum.waitForFinished(30000));
  return sum.readAllStandardOutput().left(16).toStdString();
}

TEST(RecordsDigest, IsTheHeadOfTheRecordsSha256InGroupsOfFour) {
  if (QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty())
    GTEST_SKIP() << "sha256sum (coreutils) is not installed";
  for (const auto& records : {SomeUnit(), Records(GreenAreaDefaults({2010, 1, 1}))}) {
    const std::string digest = RecordsDigest(records);
    // Four groups of four hex digits make 16, the number Sha256sumHead keeps, so the two compare
    // directly once the blanks are out.
    EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{4}( [0-9a-f]{4}){3}"))) << digest;
    std::string ungrouped;
    for (char c : digest)
      if (c != ' ') ungrouped += c;
    EXPECT_EQ(ungrouped, Sha256sumHead(records));
  }
}

TEST(RecordsDigest, ChangesWhenAnyByteOfAnyRecordChanges) {
  const std::vector<std::string> unit = SomeUnit();
  const std::string digest = RecordsDigest(unit);
  struct Case {
    int record;  // 0 to 23
    size_t at;
  };
  // Takes the first and the last record at both ends and one byte in the middle, so a digest that
  // left out an edge would be noticed.
  for (const Case& c : {Case{0, 0}, Case{0, 23}, Case{11, 5}, Case{23, 0}, Case{23, 23}}) {
    SCOPED_TRACE("record " + std::to_string(c.record + 1) + ", byte " + std::to_string(c.at));
    std::vector<std::string> changed = unit;
    ASSERT_LT(c.at, changed[c.record].size());
    // Flipping the lowest bit gives a different byte whatever was there: '0' (0x30) becomes '1'
    // (0x31).
    changed[c.record][c.at] = static_cast<char>(changed[c.record][c.at] ^ 0x01);
    EXPECT_NE(RecordsDigest(changed), digest);
    EXPECT_EQ(RecordsDigest(unit), digest) << "the same records, the same digest";
  }
}

TEST(RecordsDigest, IsEmptyWithoutExactly24Records) {
  const std::vector<std::string> unit = SomeUnit();
  for (size_t count : {0u, 1u, 23u, 25u}) {
    // The min keeps the range inside the 24 records: for 25 it copies all 24, and the loop below
    // adds the last one again.
    std::vector<std::string> records(unit.begin(), unit.begin() + std::min(count, unit.size()));
    while (records.size() < count) records.push_back(unit.back());
    EXPECT_EQ(RecordsDigest(records), "") << count << " records";
  }
}

}  // namespace
}  // namespace dialset
