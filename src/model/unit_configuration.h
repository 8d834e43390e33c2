#pragma once
#include <array>
#include <string>

#include "call_source.h"

namespace dialset {

// The settings of one full call source. Every value is the text its control
// holds; an empty text means "not set". Only the light's colour is a number.
struct SourceSettings {
  std::string PhNr1;
  std::string PhNr2;
  std::string Delay;
  std::string Redial1;
  std::string Redial2;
  std::string Silent;
  std::string Light;
  int LightColour = 0;
  std::string Prio;

  bool operator==(const SourceSettings&) const = default;
};

// All values of one area of the window.
//
// The installation date is a list index in the Green Area and a text in the
// Yellow Area: a configuration read from the Green Area fills YearIndex,
// MonthIndex and DateIndex; one read from the Yellow Area fills YearText,
// MonthText and DateText. The other three stay at their defaults.
struct UnitConfiguration {
  std::array<SourceSettings, kFullSourceCount> Sources;
  std::string StaffINPhNr;
  std::string StaffOUTPhNr;
  std::string StaffInOutDelay;
  std::string StaffInOutSilent;
  std::string StaffINLight;
  int StaffINLightColour = 0;
  std::string MaintenancePhNr;
  std::string MaintenanceDelay;
  std::string CancelPhNr;
  std::string CancelDelay;
  std::string CancelByPhone;
  std::string CancelAtSource;
  std::string FlashDelay;
  std::string PreFlashDelay;
  std::string PauseDelay;
  std::string FacilityName;
  std::string RoomNr;
  std::string SerialNr;
  int YearIndex = 0;
  int MonthIndex = 0;
  int DateIndex = 0;
  std::string YearText;
  std::string MonthText;
  std::string DateText;

  SourceSettings& Source(CallSource s) { return Sources[static_cast<int>(s)]; }
  const SourceSettings& Source(CallSource s) const { return Sources[static_cast<int>(s)]; }

  bool operator==(const UnitConfiguration&) const = default;
};

enum class Area { Yellow, Green };

}  // namespace dialset
