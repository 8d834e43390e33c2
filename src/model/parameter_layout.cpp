#include "parameter_layout.h"

namespace dialset {

namespace {

constexpr CallSource kFull[kFullSourceCount] = {CallSource::CallButt,         CallSource::BedButt,
                                                CallSource::WiredPullCord,    CallSource::Pendant,
                                                CallSource::WirelessPullCord, CallSource::CodeBlue,
                                                CallSource::StaffAsist};

class LayoutBuilder {
 public:
  void Cell(int cell) {
    cell_ = cell;
    position_ = 1;
  }
  void Add(FieldId field, int width, bool cut) {
    slots_.push_back({cell_, position_, width, field, cut});
    position_ += width;
  }
  std::vector<RecordSlot> Take() { return std::move(slots_); }

 private:
  int cell_ = 0;
  int position_ = 1;
  std::vector<RecordSlot> slots_;
};

std::vector<RecordSlot> BuildLayout() {
  LayoutBuilder b;
  int cell = 1;
  // Cells 1 to 18: one phone number each.
  for (auto s : kFull) {
    for (auto m : {SourceMember::PhNr1, SourceMember::PhNr2}) {
      b.Cell(cell++);
      b.Add(SourceField(s, m), 24, true);
    }
  }
  for (auto m : {UnitMember::StaffINPhNr, UnitMember::StaffOUTPhNr, UnitMember::MaintenancePhNr,
                 UnitMember::CancelPhNr}) {
    b.Cell(cell++);
    b.Add(UnitField(m), 24, true);
  }
  // Cell 19: the redial choices.
  b.Cell(19);
  for (auto s : kFull) {
    b.Add(SourceField(s, SourceMember::Redial1), 1, false);
    b.Add(SourceField(s, SourceMember::Redial2), 1, false);
  }
  // Cell 20: the delays in milliseconds (Flash, Pause, PreFlash) and the date.
  b.Cell(20);
  for (auto m : {UnitMember::FlashDelay, UnitMember::PauseDelay, UnitMember::PreFlashDelay})
    b.Add(UnitField(m), 4, false);
  for (auto m : {UnitMember::YearIndex, UnitMember::MonthIndex, UnitMember::DateIndex})
    b.Add(UnitField(m), 2, false);
  // Cell 21: silent, light and priority choices.
  b.Cell(21);
  for (auto s : kFull) b.Add(SourceField(s, SourceMember::Silent), 1, false);
  b.Add(UnitField(UnitMember::StaffInOutSilent), 1, false);
  for (auto s : kFull) b.Add(SourceField(s, SourceMember::Light), 1, false);
  b.Add(UnitField(UnitMember::StaffINLight), 1, false);
  for (auto s : kFull) b.Add(SourceField(s, SourceMember::Prio), 1, false);
  // Cell 22: the delays in minutes and the cancel choices.
  b.Cell(22);
  for (auto s : kFull) b.Add(SourceField(s, SourceMember::Delay), 2, true);
  for (auto m :
       {UnitMember::StaffInOutDelay, UnitMember::MaintenanceDelay, UnitMember::CancelDelay})
    b.Add(UnitField(m), 2, true);
  b.Add(UnitField(UnitMember::CancelAtSource), 1, false);
  b.Add(UnitField(UnitMember::CancelByPhone), 1, false);
  // Cells 23 and 24: the site values.
  b.Cell(23);
  b.Add(UnitField(UnitMember::FacilityName), 24, true);
  b.Cell(24);
  b.Add(UnitField(UnitMember::RoomNr), 10, true);
  b.Add(UnitField(UnitMember::SerialNr), 14, true);
  return b.Take();
}

}  // namespace

const std::vector<RecordSlot>& RecordLayout() {
  static const std::vector<RecordSlot> layout = BuildLayout();
  return layout;
}

}  // namespace dialset
