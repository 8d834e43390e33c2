#pragma once
#include <string>

#include "model/colours.h"
#include "model/unit_configuration.h"

namespace dialset::test {

// The line that the start-up defaults give when dated 17 May 2007, written
// out by hand: every full source with delay ".1", redials "Y", silent "N", no
// light on its off colour (the Code Blue row's own), priority "6".
inline const std::string kDefaultsLine =
    R"("","",".1","Y","Y","N","","12648384",)"  // CallButt
    R"("","",".1","Y","Y","N","","12648384",)"  // BedButt
    R"("","",".1","Y","Y","N","","12648384",)"  // WiredPullCord
    R"("","",".1","Y","Y","N","","12648384",)"  // Pendant
    R"("","",".1","Y","Y","N","","12648384",)"  // WirelessPullCord
    R"("","",".1","Y","Y","N","","16761024",)"  // CodeBlue
    R"("","",".1","Y","Y","N","",12648384,)"    // StaffAsist: the colour bare
    R"("","",".1","N","","12648384",)"          // presence in and out
    R"("","","5","5","17","",,,)"               // site fields, the date, reserved
    R"("6","6","6","6","6","6","6",,,)"         // priorities, reserved
    R"("","",".1",".1","600","500","200","N","N")"
    "\r\n";

// A Green Area with every member set and told apart from its neighbours: a
// phone number and a facility name holding commas, every light letter, a
// Code Blue light caught in its blink on a colour of no letter, a date.
inline UnitConfiguration FilledGreenArea() {
  UnitConfiguration c;
  auto set = [&](CallSource s, const char* ph1, const char* ph2, const char* delay,
                 const char* redial1, const char* redial2, const char* silent, const char* light,
                 int colour, const char* prio) {
    c.Source(s) = SourceSettings{ph1, ph2, delay, redial1, redial2, silent, light, colour, prio};
  };
  set(CallSource::CallButt, "0123456789ABCDabcd*#,F01", "5551234", ".5", "N", "Y", "Y", "W",
      colour::White, "1");
  set(CallSource::BedButt, "200", "201", "2", "Y", "N", "N", "R", colour::LightRed, "2");
  set(CallSource::WiredPullCord, "300", "301", "30", "N", "N", "Y", "G", colour::Green, "3");
  set(CallSource::Pendant, "400", "", "4", "Y", "Y", "Y", "B", colour::LightBlue, "4");
  set(CallSource::WirelessPullCord, "", "501", "99", "N", "Y", "N", "", colour::GreenCell, "5");
  set(CallSource::CodeBlue, "600#", "601*", ".9", "Y", "N", "Y", "B", Rgb(0, 0, 128), "6");
  set(CallSource::StaffAsist, "700", "701", "7", "N", "N", "N", "R", colour::LightRed, "3");
  c.StaffINPhNr = "800";
  c.StaffOUTPhNr = "801";
  c.StaffInOutDelay = "8";
  c.StaffInOutSilent = "Y";
  c.StaffINLight = "G";
  c.StaffINLightColour = colour::Green;
  c.MaintenancePhNr = "900";
  c.MaintenanceDelay = "9";
  c.CancelPhNr = "910";
  c.CancelDelay = ".2";
  c.CancelByPhone = "Y";
  c.CancelAtSource = "N";
  c.FlashDelay = "9999";
  c.PreFlashDelay = "150";
  c.PauseDelay = "1.5";
  c.FacilityName = "St.Mary's,Ward-7";
  c.RoomNr = "0123456789";
  c.SerialNr = "SN-2024/07#A";
  c.YearIndex = 13;  // 2015
  c.MonthIndex = 12;
  c.DateIndex = 31;
  return c;
}

inline const std::string kFilledLine =
    R"("0123456789ABCDabcd*#,F01","5551234",".5","N","Y","Y","W","16777215",)"
    R"("200","201","2","Y","N","N","R","8421631",)"
    R"("300","301","30","N","N","Y","G","49152",)"
    R"("400","","4","Y","Y","Y","B","16744576",)"
    R"("","501","99","N","Y","N","","12648384",)"
    R"("600#","601*",".9","Y","N","Y","B","8388608",)"
    R"("700","701","7","N","N","N","R",8421631,)"
    R"("800","801","8","Y","G","49152",)"
    R"("St.Mary's,Ward-7","0123456789","13","12","31","SN-2024/07#A",,,)"
    R"("1","2","3","4","5","6","3",,,)"
    R"("910","900","9",".2","9999","1.5","150","N","Y")"
    "\r\n";

}  // namespace dialset::test
