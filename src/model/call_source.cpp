/*
 * Keeps the labels and names of the call sources in one table, built on first use and then handed
 * out by reference. A row is found by using the enum value as its index, so the rows must stand in
 * the enum's order.
 */
#include "call_source.h"

namespace dialset {

const std::array<CallSourceInfo, kCallSourceCount>& CallSources() {
  // A row too many does not compile, but a row too few does: the last one would then have empty
  // labels.
  static const std::array<CallSourceInfo, kCallSourceCount> table{{
      {CallSource::CallButt, "CALL  Button", "CALL  Button", "Red", "CallButt"},
      {CallSource::BedButt, "BED  Button", "BED  Button", "Bed", "BedButt"},
      {CallSource::WiredPullCord, "Wired Pull Cord", "Wired   Pull        Cord", "Wired",
       "WiredPullCord"},
      {CallSource::Pendant, "Pendant", "Pendant", "RF1", "Pendant"},
      {CallSource::WirelessPullCord, "Wireless   Pull           Cord",
       "Wireless  Pull           Cord", "RF2", "WirelessPullCord"},
      {CallSource::CodeBlue, "Code Blue", "Code Blue", "CodeBlue", "CodeBlue"},
      {CallSource::StaffAsist, "Staff Asist.", "Staff Asist.", "StaffAsist", "StaffAsist"},
      {CallSource::StaffIN, "Presence IN", "Presence IN", "StaffIN", "StaffIN"},
      {CallSource::StaffOUT, "Presence OUT", "Presence OUT", "StaffOUT", "StaffOUT"},
      {CallSource::Maintenance, "Maintenance", "Maintenance", "Maintenance", "Maintenance"},
      {CallSource::Cancel, "Cancel Button", "Cancel", "Cancel", "Cancel"},
  }};
  return table;
}

const CallSourceInfo& InfoOf(CallSource source) {
  // The index is not checked, so the source must be a declared enumerator; CodeBlue, value 5,
  // gives the sixth row.
  return CallSources()[static_cast<int>(source)];
}

}  // namespace dialset
