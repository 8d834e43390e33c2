/*
 * Stores the unit's records as fixed-width lines. Loading gives back all of them or nothing, and
 * saving reports failure through its result.
 */
#include "device_state_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace dialset::sim {

std::optional<DeviceRecords> LoadDeviceRecords(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kLine = kDeviceRecordLength + 1;
  // 24 lines of 25 bytes: exactly 600, or the file is refused.
  if (bytes.size() != kLine * kDeviceRecordCount) return std::nullopt;
  DeviceRecords records;
  for (int n = 0; n < kDeviceRecordCount; ++n) {
    // Record 0 must end with LF at byte 24, record 1 at byte 49.
    if (bytes[n * kLine + kDeviceRecordLength] != '\n') return std::nullopt;
    records[n] = bytes.substr(n * kLine, kDeviceRecordLength);
  }
  return records;
}

bool SaveDeviceRecords(const std::filesystem::path& file, const DeviceRecords& records) {
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& record : records) {
      std::string line = record;
      line.resize(kDeviceRecordLength, ' ');
      out << line << '\n';
    }
    // Flushed before the test, so that a failed buffered write shows while the old file is still
    // untouched.
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  return !error;
}

}  // namespace dialset::sim
