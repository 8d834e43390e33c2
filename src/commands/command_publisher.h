#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/parameter_list.h"
#include "seams/command_events.h"
#include "seams/screen.h"

namespace dialset {

// What a device command shows, as typed events to its subscribers: the
// window and the console render them, the history keeps them. The command
// says everything through here and nothing straight to a window; only what it
// must ask (the areas, the lists, Yes or No) goes to the Screen.
class CommandPublisher final : public MessageView {
 public:
  // A listener stays the caller's and must outlive the command.
  void Subscribe(CommandListener& listener) { listeners_.push_back(&listener); }

  void Publish(const CommandEvent& event);

  // A command begins: its reason for failing is not chosen yet.
  void Begin(DeviceCommandKind command);
  // A command has ended; `failedField` is Verify's failure name, if any.
  void End(DeviceCommandKind command, DeviceOutcome outcome, std::string failedField = {});

  void Status(std::string_view text);
  void Progress(ProgressPhase phase, int record = 0);

  // The activity flags: each change is told at the moment it is made, as the
  // 100 ms tick reads them.
  void SetFlag(ActivityFlag flag, bool raised);
  void LowerUpload();
  void LowerDownload();
  void ShowIndicator(IndicatorElement element, bool visible);
  void ShowAllIndicators();
  void RestartDots(IndicatorElement dots);
  void PlaceYellowHand(int leftTwips);
  void EnableCommands(bool enabled);

  // A message that is not the reason of a failure (Verify's, a question's).
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  // A message that tells why the command failed. The first one is the
  // command's reason; later ones follow from it.
  void Fail(std::string_view prompt, std::string_view title, std::string_view detail = {});

  // Messages shown through this view are failures, as Fail shows them.
  class FailureView final : public MessageView {
   public:
    explicit FailureView(CommandPublisher& publisher) : publisher_(publisher) {}
    void ShowMessage(std::string_view prompt, std::string_view title) override {
      publisher_.Fail(prompt, title);
    }
    void ShowMessage(std::string_view prompt, std::string_view title,
                     std::string_view detail) override {
      publisher_.Fail(prompt, title, detail);
    }

   private:
    CommandPublisher& publisher_;
  };
  FailureView Failures() { return FailureView(*this); }

  // Asks on the screen and tells the question with its answer.
  bool Ask(Screen& screen, std::string_view prompt, std::string_view title);

  void UnitVersion(std::string_view text);
  void PortOpened(int port);
  // Cells 1 to 24 as a complete upload left them.
  void RecordsReceived(const ParameterList& list);
  // Cells 1 to 24 as packed for the download, of which `count` went out.
  void RecordsSent(const ParameterList& list, int count);

 private:
  std::vector<CommandListener*> listeners_;
  std::string reason_;
};

}  // namespace dialset
