#pragma once
#include <string_view>

namespace dialset {

// Where modal messages go: OK only, without an icon.
class MessageView {
 public:
  virtual ~MessageView() = default;
  virtual void ShowMessage(std::string_view prompt, std::string_view title) = 0;
  // The same message with a reason underneath it (a "Show Details" part),
  // for the technician who wants to know why; the prompt is unchanged.
  virtual void ShowMessage(std::string_view prompt, std::string_view title,
                           std::string_view detail) = 0;
};

// The person a device command must ask before it goes on: the Yes/No
// question, and the messages shown to them. A device command needs nothing
// else from whoever runs it; what it was asked to do comes in its request.
class Person : public MessageView {
 public:
  // Yes and No (true for Yes).
  virtual bool AskYesNo(std::string_view prompt, std::string_view title) = 0;
};

}  // namespace dialset
