#pragma once
#include <string>

namespace dialset {

// dialset-cli history ...: the team's history.
struct HistoryArguments {
  enum class Action { Sync, List, InitServer };
  Action action = Action::List;
  // list: each text matches when the event's field contains it, case ignored.
  std::string facility;
  std::string room;
  std::string serial;
  bool json = false;
};

}  // namespace dialset
