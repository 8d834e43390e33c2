#pragma once
#include <string>
#include <string_view>

#include "model/unit_configuration.h"
#include "model/versions.h"
#include "seams/indicator_state.h"

namespace dialset {

// The text of TxtPCSoftVersion: the version a unit must report, then line
// breaks and blanks.
inline const std::string kPcSoftVersionText = std::string(kUnitSoftVersion) + "\r\n\r\n   ";

enum class PaletteList { Store, Read };  // ComboStorePalette, ComboReadPalette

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

// What the commands ask of the window, and where the commands that are not
// device commands (Verify, the palettes) show their messages. The device
// commands show everything else through their events (seams/command_events.h).
// Reading an area gives the values it holds; writing one sets them, and the
// window shows them.
class Screen : public MessageView {
 public:
  // The Green Area gives its date as list indexes, the Yellow Area as texts;
  // each light comes with its colour.
  virtual UnitConfiguration ReadArea(Area area) = 0;
  // Sets every text (cut at its field's width), caption and light colour; the
  // Yellow Area's date texts too. The Green Area's date lists are left as
  // they are: only start-up and Cancel Green Area set them.
  virtual void WriteArea(Area area, const UnitConfiguration& config) = 0;

  // Yes and No (true for Yes).
  virtual bool AskYesNo(std::string_view prompt, std::string_view title) = 0;

  // The chosen item of ComboCOMPORT: 0 for "COM Select", n for COMn, -1 when
  // no item is chosen.
  virtual int PortListIndex() = 0;
  // The chosen item of a palette list: 0 for the title, n for palette n, -1 for none.
  virtual int PaletteListIndex(PaletteList list) = 0;

  // TxtPCSoftVersion: kPcSoftVersionText.
  virtual std::string PcSoftVersion() = 0;
};

}  // namespace dialset
