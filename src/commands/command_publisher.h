#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/parameter_list.h"
#include "seams/command_events.h"
#include "seams/person.h"

namespace dialset {

// What a device command shows, as typed events to its subscribers: the
// window and the console render them, the history keeps them. The command
// says everything through here and nothing straight to a window; only what it
// must ask (Yes or No) goes to the Person. It keeps what it told of the unit
// for the command's result.
class CommandPublisher final : public MessageView {
 public:
  // A listener stays the caller's and must outlive the command.
  void Subscribe(CommandListener& listener) { listeners_.push_back(&listener); }

  void Publish(const CommandEvent& event);

  // A command begins: its reason for failing is not chosen yet.
  void Begin(DeviceCommandKind command, PlanTag plan = {});
  // A command has ended; `failedField` is Verify's failure name, if any.
  void End(DeviceCommandKind command, DeviceOutcome outcome, std::string failedField = {});

  void Status(std::string_view text);
  void Progress(ProgressPhase phase, int record = 0);

  // A point of the exchange, told at the moment it is reached (the window's
  // indicators move on it, as the 100 ms tick reads them).
  void Step(ExchangeStep step);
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

  // Asks the person and tells the question with its answer.
  bool Ask(Person& person, std::string_view prompt, std::string_view title);

  void UnitVersion(std::string_view text);
  void PortOpened(int port);
  // Cells 1 to 24 as a complete upload left them.
  void RecordsReceived(const ParameterList& list);
  // Cells 1 to 24 as packed for the download, of which `count` went out.
  void RecordsSent(const ParameterList& list, int count);

  // What was told of the unit since Begin: its version, the records sent
  // (and how many went out) and the records of a complete read.
  const std::string& UnitVersionTold() const { return unitVersion_; }
  const std::vector<std::string>& RecordsSentTold() const { return sent_; }
  int SentCountTold() const { return sentCount_; }
  const std::vector<std::string>& RecordsReceivedTold() const { return received_; }

 private:
  std::vector<CommandListener*> listeners_;
  std::string reason_;
  std::string unitVersion_;
  std::vector<std::string> sent_;
  int sentCount_ = 0;
  std::vector<std::string> received_;
};

}  // namespace dialset
