/*
 * Turns a file on disk into a green area configuration, or into an error text that starts with the
 * file's name. The first character after leading blanks decides how the content is read: a brace
 * means JSON, anything else is tried as a palette line laid over the defaults for the given day.
 */
#include "cli/config_file.h"

#include <QFile>

#include "cli/config_json.h"
#include "model/defaults.h"
#include "palettes/palette_commands.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"

namespace dialset {

std::variant<UnitConfiguration, std::string> LoadConfigurationFile(
    const std::filesystem::path& path, const CalendarDate& today) {
  const std::string name = path.string();
  QFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return name + ": " + file.errorString().toStdString();
  // Either kind of file is a few kilobytes; a far larger one is neither.
  const QByteArray bytes = file.read(kLargestPaletteFile + 1);
  if (file.error() != QFileDevice::NoError) return name + ": " + file.errorString().toStdString();
  // The read asked for one byte more than the limit, so a file of exactly the limit passes and a
  // longer one shows itself without being read whole.
  if (bytes.size() > kLargestPaletteFile) return name + ": far too large for a configuration";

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
  return GreenAreaWithPalette(GreenAreaDefaults(today), *parsed.values);
}

}  // namespace dialset
