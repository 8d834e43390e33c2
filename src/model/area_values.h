#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "dates.h"
#include "field_table.h"
#include "unit_configuration.h"

namespace dialset {

// What changed in the areas' values.
struct AreaChange {
  Area area = Area::Green;
  // Empty when the whole area was written.
  std::optional<FieldId> field;
  bool value = false;   // a text, a caption or a date index
  bool colour = false;  // a light's colour

  bool operator==(const AreaChange&) const = default;
};

// The values of the Yellow Area (what the unit was last read to hold) and of
// the Green Area (what is being prepared): texts, captions, lights' colours
// and the installation date. The window shows them and writes what is typed
// or clicked into them; the commands read and write whole areas. Every change
// is told to the listeners, and only a real change.
//
// An area holds the same shape of values that reading its controls always
// gave: the Green Area its date as list indexes (no date texts), the Yellow
// Area its date as texts (every index 0).
class AreaValues {
 public:
  using Listener = std::function<void(const AreaChange&)>;

  AreaValues();
  AreaValues(const AreaValues&) = delete;
  AreaValues& operator=(const AreaValues&) = delete;

  const UnitConfiguration& Of(Area area) const { return areas_[Index(area)]; }

  // Sets every text (cut at its field's width in that area), caption and
  // light colour, and the Yellow Area's date texts. The Green Area's date
  // indexes are left as they are: only SetGreenDate and an edit of a date
  // list set them.
  void Write(Area area, const UnitConfiguration& config);

  // One field's text or caption, as typed or clicked. Typing is limited by
  // its control, a caption is any text: nothing is cut. A Green date field
  // has no text; it is left unchanged.
  void SetText(Area area, FieldId id, std::string_view text);
  // A light's letter and colour together, as a click on it chooses them.
  void SetLight(Area area, FieldId id, std::string_view caption, int colour);
  // A light's colour alone (a Code Blue light blinks).
  void SetLightColour(Area area, FieldId id, int colour);
  // One date list of the Green Area; -1 for no item chosen.
  void SetDateIndex(FieldId id, int index);
  void SetGreenDate(const DateIndexes& date);

  // The listener is told every change from now on, until Unsubscribe.
  int Subscribe(Listener listener);
  void Unsubscribe(int subscription);

 private:
  static int Index(Area area) { return area == Area::Green ? 1 : 0; }
  void Tell(const AreaChange& change);

  std::array<UnitConfiguration, 2> areas_{};
  std::vector<Listener> listeners_;  // an empty one was unsubscribed
};

}  // namespace dialset
