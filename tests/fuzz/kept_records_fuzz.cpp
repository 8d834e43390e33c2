// An event's records as the history file keeps them, from a file that may be
// hostile: any value is either refused or gives at most 24 records of at
// most 512 bytes, which pack again into a value that gives the same
// records. And any records (the input cut at each 0xff byte) pack into a
// value that gives them back exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "history/event_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset;
  const QByteArray value(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto records = UnpackRecords(value)) {
    FUZZ_REQUIRE(records->size() <= 24);
    for (const std::string& record : *records) FUZZ_REQUIRE(record.size() <= 512);
    FUZZ_REQUIRE(UnpackRecords(PackRecords(*records)) == records);
  }
  std::vector<std::string> records(1);
  for (size_t i = 0; i < size && records.size() <= 24; ++i) {
    if (data[i] == 0xff)
      records.emplace_back();
    else if (records.back().size() < 512)
      records.back() += static_cast<char>(data[i]);
  }
  if (records.size() > 24) records.resize(24);
  FUZZ_REQUIRE(UnpackRecords(PackRecords(records)) == records);
  return 0;
}
