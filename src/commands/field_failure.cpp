#include "field_failure.h"

#include <string>

namespace dialset {

void ShowFieldFailure(Screen& screen, std::string_view failureName) {
  screen.ShowMessage("  FAILURE  in :    " + std::string(failureName), kVerifyTitle);
}

}  // namespace dialset
