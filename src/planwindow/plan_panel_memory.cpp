/*
 * Keeps the last opened plan as two lines of text, the plan file's path and then the template's
 * name, and reads them back. Writing and reading put both lines through the same check, so a pair
 * that reading would refuse is turned down before it replaces the file already kept.
 */
#include "planwindow/plan_panel_memory.h"

#include <QString>

#include "model/plain_file.h"

namespace dialset {

namespace {

// A path holds no more than the system allows; two of them and a line break.
constexpr std::size_t kLargest = 2 * 4096 + 2;

// UTF-8 without control characters and not empty: a path or a palette name.
bool Acceptable(const std::string& line) {
  if (line.empty() || line.size() > 4096) return false;
  // Bytes that are not UTF-8 decode to a replacement character, so encoding the text again gives
  // other bytes.
  const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  if (text.toUtf8().toStdString() != line) return false;  // not UTF-8
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return false;
  return true;
}

}  // namespace

std::optional<RememberedPlan> RecallPlan(const std::filesystem::path& folder) {
  const PlainFileRead file = ReadPlainFile(folder / kLastPlanFileName, kLargest);
  if (file.state != PlainFileState::Read) return std::nullopt;
  const std::string& bytes = file.bytes;
  const size_t first = bytes.find('\n');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = bytes.find('\n', first + 1);
  std::string plan = bytes.substr(0, first);
  std::string templ =
      bytes.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  // The second line break may be missing, but nothing may follow it: "p\nt" and "p\nt\n" pass,
  // "p\nt\nx" is refused.
  if (second != std::string::npos && second + 1 != bytes.size()) return std::nullopt;
  if (!Acceptable(plan) || !Acceptable(templ)) return std::nullopt;
  return RememberedPlan{plan, templ};
}

std::optional<std::string> RememberPlan(const std::filesystem::path& folder,
                                        const RememberedPlan& plan) {
  const std::string path = plan.planFile.string();
  // A line break inside either name would shift the two lines; it is among the control characters
  // refused here.
  if (!Acceptable(path) || !Acceptable(plan.templateName))
    return std::string("the plan's or the template's name holds a character that cannot be kept");
  return ReplacePlainFile(folder / kLastPlanFileName, path + "\n" + plan.templateName + "\n");
}

}  // namespace dialset
