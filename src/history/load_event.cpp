#include "load_event.h"

#include "history/event_configuration.h"
#include "model/value_gate.h"

namespace dialset {

std::string LoadRefusedText(std::string_view why) {
  return "  " + std::string(kLoadRefusedPrompt) + "\n  " + std::string(why) + "  ";
}

bool LoadIntoGreenArea(Screen& screen, const DeviceEvent& event, const PasteRule& paste) {
  if (RecordsOf(event).empty()) return false;
  // The history's records are checked as a palette's values are, before the
  // question: a value typing could not have given its field never reaches
  // the Green Area, and nothing changes.
  const UnitConfiguration fromEvent = ConfigurationOf(event);
  const UnitConfiguration loaded = paste(fromEvent, screen.ReadArea(Area::Green));
  if (const auto refusal = FirstRefusedValue(loaded)) {
    screen.ShowMessage(LoadRefusedText(RefusalText(*refusal, FieldNameInMessages(refusal->field))),
                       kLoadTitle);
    return false;
  }
  if (!screen.AskYesNo(kLoadQuestion, kLoadTitle)) return false;
  screen.WriteArea(Area::Green, paste(fromEvent, screen.ReadArea(Area::Green)));
  return true;
}

}  // namespace dialset
