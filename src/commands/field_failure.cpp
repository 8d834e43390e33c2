/*
 * Words the message for a failed field and shows it through the given view.
 */
#include "field_failure.h"

#include <string>

namespace dialset {

void ShowFieldFailure(MessageView& messages, std::string_view failureName) {
  messages.ShowMessage("  FAILURE  in :    " + std::string(failureName), kVerifyTitle);
}

}  // namespace dialset
