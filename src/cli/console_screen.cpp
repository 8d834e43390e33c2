#include "cli/console_screen.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "model/field_table.h"
#include "model/parameter_list.h"

namespace dialset {

namespace {

constexpr int kBarWidth = 24;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "Title: prompt", every line of a prompt trimmed; a prompt of several lines
// continues indented.
std::string MessageLine(std::string_view prompt, std::string_view title) {
  std::string line = ConsoleText(Trimmed(title)) + ":";
  size_t start = 0;
  bool first = true;
  while (start <= prompt.size()) {
    const size_t end = std::min(prompt.find('\n', start), prompt.size());
    const std::string part = Trimmed(prompt.substr(start, end - start));
    if (!part.empty()) {
      line += first ? " " : "\n    ";
      line += ConsoleText(part);
      first = false;
    }
    start = end + 1;
  }
  return line;
}

}  // namespace

std::string Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

int RecordNumberOf(std::string_view status) {
  constexpr std::string_view kMark = "Nr = ";
  const size_t at = status.rfind(kMark);
  if (at == std::string_view::npos) return 0;
  const std::string_view digits = status.substr(at + kMark.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return number >= 1 && number <= kRecordCount ? number : 0;
}

ConsoleScreen::ConsoleScreen(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

ConsoleScreen::~ConsoleScreen() {
  EndStatusLine();
}

void ConsoleScreen::EndStatusLine() {
  if (!statusShown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  statusShown_ = false;
}

void ConsoleScreen::WriteLine(std::string_view line) {
  EndStatusLine();
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void ConsoleScreen::Say(std::string_view line) {
  WriteLine(ConsoleText(line));
}

void ConsoleScreen::SetStatus(std::string_view text) {
  const std::string status = ConsoleText(Trimmed(text));
  // The commands empty the status line when they end; a console has nothing
  // to take back.
  if (status.empty()) return;
  if (!terminal_) {
    WriteLine(status);
    return;
  }
  const std::string drawn = "\r\033[K" + status;
  std::fputs(drawn.c_str(), out_);
  std::fflush(out_);
  statusShown_ = true;
}

void ConsoleScreen::ShowProgress(int record, int of) {
  // Only a status drawn in place takes a bar; a line written out is done.
  if (!terminal_ || !statusShown_ || of <= 0 || record < 1 || record > of) return;
  const int filled = record * kBarWidth / of;
  const std::string bar = " [" + std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " +
                          std::to_string(record) + "/" + std::to_string(of);
  std::fputs(bar.c_str(), out_);
  std::fflush(out_);
}

void ConsoleScreen::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  if (const auto* status = std::get_if<e::Status>(&event)) {
    SetStatus(status->text);
  } else if (const auto* progress = std::get_if<e::Progress>(&event)) {
    ShowProgress(progress->record, progress->of);
  } else if (const auto* message = std::get_if<e::Message>(&event)) {
    ShowMessage(message->prompt, message->title, message->detail);
  }
  // The indicators, the buttons and the version box belong to the window; a
  // question was written when it was asked; the unit's version and records
  // come in the command's result.
}

void ConsoleScreen::ShowMessage(std::string_view prompt, std::string_view title) {
  ShowMessage(prompt, title, {});
}

void ConsoleScreen::ShowMessage(std::string_view prompt, std::string_view title,
                                std::string_view detail) {
  WriteLine(MessageLine(prompt, title));
  // Each line of the details on a line of its own, indented.
  size_t start = 0;
  while (start <= detail.size()) {
    const size_t end = std::min(detail.find('\n', start), detail.size());
    if (const std::string reason = Trimmed(detail.substr(start, end - start)); !reason.empty())
      WriteLine("    " + ConsoleText(reason));
    start = end + 1;
  }
}

bool ConsoleScreen::AskYesNo(std::string_view prompt, std::string_view title) {
  WriteLine(MessageLine(prompt, title) + " Yes");
  return true;
}

}  // namespace dialset
