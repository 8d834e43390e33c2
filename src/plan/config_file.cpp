#include "plan/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "model/defaults.h"
#include "model/value_gate.h"
#include "palettes/palette_commands.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "plan/config_json.h"

namespace dialset {

namespace {

// The file's bytes, at most `limit` + 1 of them, or why it cannot be read.
// Opened without blocking: a FIFO or a device named as the file would
// otherwise hold the program before it could say anything.
std::variant<QByteArray, std::string> ReadAtMost(const std::string& name, qint64 limit) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::string("not a regular file");
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return file.errorString().toStdString();
  }
  const QByteArray bytes = file.read(limit + 1);
  if (file.error() != QFileDevice::NoError) return file.errorString().toStdString();
  return bytes;
}

}  // namespace

std::variant<UnitConfiguration, std::string> LoadConfigurationFile(
    const std::filesystem::path& path, const CalendarDate& today) {
  const std::string name = path.string();
  // Either kind of file is a few kilobytes; a far larger one is neither.
  auto read = ReadAtMost(name, kLargestPaletteFile);
  if (const auto* error = std::get_if<std::string>(&read)) return name + ": " + *error;
  const QByteArray& bytes = std::get<QByteArray>(read);
  if (bytes.size() > kLargestPaletteFile) return name + ": far too large for a configuration";
  return ConfigurationFromBytes(name, bytes.toStdString(), today);
}

std::variant<UnitConfiguration, std::string> ConfigurationFromBytes(const std::string& name,
                                                                    const std::string& file,
                                                                    const CalendarDate& today) {
  const QByteArray bytes = QByteArray::fromStdString(file);
  const QByteArray content = bytes.trimmed();
  if (content.startsWith('{')) {
    auto green = GreenAreaFromJsonText(content.toStdString());
    if (const auto* error = std::get_if<std::string>(&green)) return name + ": " + *error;
    return green;
  }
  const ParsedPalette parsed = ParsePaletteRecord(bytes.toStdString());
  switch (parsed.fault) {
    case PaletteFault::None:
      break;
    case PaletteFault::MissingFields:
      return name + ": neither JSON nor a palette line (it ends before the 88th field)";
    case PaletteFault::ColourNotANumber:
      return name + ": field " + std::to_string(parsed.faultField) +
             " of the palette line is no colour number";
  }
  // A palette keeps no installation date: today's is put in below.
  if (const auto refusal = FirstRefusedValue(*parsed.values, false))
    return name + ": " + RefusalText(*refusal, FieldNameInMessages(refusal->field));
  return GreenAreaWithPalette(GreenAreaDefaults(today), *parsed.values);
}

}  // namespace dialset
