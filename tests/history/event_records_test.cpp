// An event's records as the file keeps them: the packed value gives back
// exactly the records, every byte value and length a unit or the team's
// server can give; a value the file holds that DialSet did not make (a
// damaged or hostile file) gives nothing, and never makes the reader
// allocate what it claims before it is checked.
#include "history/event_records.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace dialset::test {
namespace {

std::vector<std::string> EveryByteRecords() {
  std::vector<std::string> records(24);
  for (int b = 0; b < 256; ++b) records[static_cast<size_t>(b / 11)] += static_cast<char>(b);
  return records;
}

TEST(EventRecordsTest, APackedValueGivesBackExactlyItsRecords) {
  const std::vector<std::vector<std::string>> lists{
      {},
      EveryByteRecords(),
      std::vector<std::string>(24, std::string(24, ' ')),
      std::vector<std::string>(24, ""),
      std::vector<std::string>(24, std::string(512, '\xff')),
      {"only one record"},
  };
  for (const auto& records : lists) {
    SCOPED_TRACE(records.size());
    const QByteArray packed = PackRecords(records);
    EXPECT_EQ(packed.isEmpty(), records.empty());
    const auto unpacked = UnpackRecords(packed);
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, records);
  }
}

// qCompress's header: the unpacked size, most significant byte first.
QByteArray Claiming(quint32 size, const QByteArray& rest) {
  QByteArray value;
  for (int shift : {24, 16, 8, 0}) value.append(static_cast<char>((size >> shift) & 0xff));
  return value + rest;
}

TEST(EventRecordsTest, AValueDialSetDidNotMakeGivesNothing) {
  const QByteArray good = PackRecords(EveryByteRecords());
  const auto packedPlain = [](const std::string& plain) {
    return qCompress(QByteArray::fromStdString(plain));
  };
  std::string tooMany;
  for (int n = 0; n < 25; ++n) tooMany += std::string("\x00\x01", 2) + "x";
  struct Case {
    const char* what;
    QByteArray value;
  };
  for (const Case& c : {
           Case{"shorter than its header", QByteArray("\x00\x01", 2)},
           Case{"claims four gigabytes", Claiming(0xffffffffu, good.mid(4))},
           Case{"claims more than 24 records can hold", Claiming(24 * 514 + 1, good.mid(4))},
           Case{"claims nothing", Claiming(0, good.mid(4))},
           Case{"claims another size than it holds", Claiming(100, good.mid(4))},
           Case{"not compressed", Claiming(50, QByteArray(50, 'a'))},
           Case{"cut short", good.left(good.size() / 2)},
           Case{"25 records", packedPlain(tooMany)},
           Case{"a record longer than 512 bytes",
                packedPlain(std::string("\x02\x01", 2) + std::string(513, 'r'))},
           Case{"a length without its record", packedPlain(std::string("\x00\x05", 2) + "abc")},
           Case{"half a length", packedPlain(std::string("\x00\x01a\x00", 4))},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(UnpackRecords(c.value).has_value());
  }
}

}  // namespace
}  // namespace dialset::test
