#pragma once
#include <string>
#include <string_view>

#include "seams/screen.h"

namespace dialset {

// What the console program keeps of a window for the commands that are not
// device commands (the palettes): the two areas as plain values, the palette
// chosen, and the unit's version as the window's version box keeps it. Its
// messages and questions go to the person at the console.
class ConsoleDesk final : public Screen {
 public:
  // `person` stays the caller's.
  explicit ConsoleDesk(Person& person) : person_(person) {}

  void ChoosePalette(int palette) { palette_ = palette; }

  UnitConfiguration ReadArea(Area area) override;
  void WriteArea(Area area, const UnitConfiguration& config) override;
  int PaletteListIndex(PaletteList) override { return palette_; }
  void ShowMessage(std::string_view prompt, std::string_view title) override {
    person_.ShowMessage(prompt, title);
  }
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override {
    person_.ShowMessage(prompt, title, detail);
  }
  bool AskYesNo(std::string_view prompt, std::string_view title) override {
    return person_.AskYesNo(prompt, title);
  }

  // The version box: at most 12 characters of what it is given.
  std::string DeviceSoftVersion() const { return deviceVersion_; }
  void SetDeviceSoftVersion(std::string_view text);

 private:
  Person& person_;
  UnitConfiguration yellow_;
  UnitConfiguration green_;
  int palette_ = 0;
  std::string deviceVersion_;
};

}  // namespace dialset
