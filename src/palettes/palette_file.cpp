#include "palette_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace dialset {

namespace {

QString PathOf(const std::filesystem::path& folder, int number) {
  return QString::fromStdU16String((folder / PaletteFileName(number)).u16string());
}

}  // namespace

std::string PaletteFileName(int number) {
  return "palette_" + std::to_string(number);
}

std::optional<std::string> WritePaletteFile(const std::filesystem::path& folder, int number,
                                            std::string_view content) {
  QSaveFile file(PathOf(folder, number));
  // Never fall back to writing the palette in place: that is what could
  // leave it half written.
  file.setDirectWriteFallback(false);
  // Unbuffered, so that a write broken off midway (a full disk, a size
  // limit) shows in what write() returns: a buffered write reports success
  // and its flush at commit time can lose the rest without saying so.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return file.errorString().toStdString();
  const auto size = static_cast<qint64>(content.size());
  if (file.write(content.data(), size) != size) {
    std::string reason = file.errorString().toStdString();
    if (file.error() == QFileDevice::NoError) reason = "the file could not be written whole";
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString().toStdString();
  return std::nullopt;
}

PaletteFileContent ReadPaletteFile(const std::filesystem::path& folder, int number) {
  PaletteFileContent result;
  const QString path = PathOf(folder, number);
  if (!QFileInfo::exists(path)) {
    result.state = PaletteFileState::Missing;
    return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.reason = file.errorString().toStdString();
    return result;
  }
  // One byte more than the limit tells a file at the limit from a larger one,
  // also for files that report no size.
  const QByteArray bytes = file.read(kLargestPaletteFile + 1);
  if (file.error() != QFileDevice::NoError) {
    result.reason = file.errorString().toStdString();
    return result;
  }
  if (bytes.size() > kLargestPaletteFile) {
    result.state = PaletteFileState::TooLarge;
    return result;
  }
  result.state = PaletteFileState::Read;
  result.bytes = bytes.toStdString();
  return result;
}

}  // namespace dialset
