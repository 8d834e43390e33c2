#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "model/console_text.h"
#include "seams/command_events.h"
#include "seams/person.h"

namespace dialset {

// The person at the console program, and the renderer of the device
// commands' events: status texts and messages become lines on a stream
// (stderr), each trimmed of its padding blanks, a message with its title in
// front, their bytes as ConsoleText gives them. Every question is answered
// Yes: running the command is the answer. On a terminal the status line is
// rewritten in place, and a record's progress adds a bar to it. It keeps
// nothing of the unit: the program prints that from a command's result.
class ConsoleScreen : public Person, public CommandListener {
 public:
  // `out` stays the caller's; `terminal` draws the status line in place.
  ConsoleScreen(std::FILE* out, bool terminal);
  ~ConsoleScreen() override;

  // One line of the program's own, outside the commands' texts.
  void Say(std::string_view line);

  void OnCommandEvent(const CommandEvent& event) override;

  void SetStatus(std::string_view text);
  // On a terminal, adds the bar of record n of `of` to the status just drawn.
  void ShowProgress(int record, int of);
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  bool AskYesNo(std::string_view prompt, std::string_view title) override;

 private:
  void EndStatusLine();
  void WriteLine(std::string_view line);

  std::FILE* out_;
  bool terminal_;
  bool statusShown_ = false;  // a status drawn in place waits for its line end
};

// A text without its leading and trailing blanks (line breaks included).
std::string Trimmed(std::string_view text);

// The record number a status text ends with ("Uploading Parameter Nr = 7"
// gives 7), or 0 when it names none. The program itself draws its bar from
// the progress events; this stays for a caller that only has the text.
int RecordNumberOf(std::string_view status);

}  // namespace dialset
