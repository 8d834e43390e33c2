#include "load_event.h"

#include "history/event_configuration.h"

namespace dialset {

bool LoadIntoGreenArea(Screen& screen, const DeviceEvent& event, const PasteRule& paste) {
  if (RecordsOf(event).empty()) return false;
  if (!screen.AskYesNo(kLoadQuestion, kLoadTitle)) return false;
  screen.WriteArea(Area::Green, paste(ConfigurationOf(event), screen.ReadArea(Area::Green)));
  return true;
}

}  // namespace dialset
