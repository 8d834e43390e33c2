#pragma once
#include <string_view>

#include "seams/person.h"

namespace dialset {

inline constexpr std::string_view kVerifyTitle = "Verify";

// "  FAILURE  in :    " followed by the field's failure name, title "Verify";
// used by Verify and by the checks made before a store.
void ShowFieldFailure(MessageView& messages, std::string_view failureName);

}  // namespace dialset
