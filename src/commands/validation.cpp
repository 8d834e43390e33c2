#include "validation.h"

#include "commands/field_failure.h"
#include "model/numeric.h"

namespace dialset {

namespace {

std::string Framed(CallSource source, const char* word) {
  return " " + std::string(InfoOf(source).messageName) + " -- " + word + " ";
}

std::vector<Check> BuildChecks() {
  using S = CallSource;
  using M = SourceMember;
  std::vector<Check> list;
  const S redialSources[] = {S::CallButt, S::BedButt, S::WiredPullCord, S::Pendant,
                             S::WirelessPullCord};
  for (S s : redialSources) {
    list.push_back({SourceField(s, M::Redial1), CheckRule::YesNo, {}, Framed(s, "Redial1")});
    list.push_back({SourceField(s, M::Redial2), CheckRule::YesNo, {}, Framed(s, "Redial2")});
  }
  for (S s : redialSources)
    list.push_back({SourceField(s, M::Silent), CheckRule::YesNo, {}, Framed(s, "Silent")});
  for (S s : redialSources)
    list.push_back({SourceField(s, M::Prio), CheckRule::Priority, {}, Framed(s, "Prio")});
  list.push_back(
      {UnitField(UnitMember::CancelByPhone), CheckRule::YesNo, {}, " Cancel -- By Phone "});

  auto delayCheck = [&](S s, M phone) {
    list.push_back({SourceField(s, M::Delay), CheckRule::Delay, SourceField(s, phone),
                    Framed(s, "Delay ,  there is NO VALUE !")});
  };
  // Only the call button's second number is looked at.
  delayCheck(S::CallButt, M::PhNr1);
  delayCheck(S::CallButt, M::PhNr2);
  for (S s : {S::BedButt, S::WiredPullCord, S::Pendant, S::WirelessPullCord})
    delayCheck(s, M::PhNr1);
  list.push_back({UnitField(UnitMember::CancelDelay), CheckRule::Delay,
                  UnitField(UnitMember::CancelPhNr),
                  Framed(S::Cancel, "Delay ,  there is NO VALUE !")});
  return list;
}

}  // namespace

const std::vector<Check>& StoreChecks() {
  static const std::vector<Check> list = BuildChecks();
  return list;
}

bool Passes(const Check& check, const UnitConfiguration& green) {
  const std::string& value = TextOf(green, check.field);
  switch (check.rule) {
    case CheckRule::YesNo:
      return value == "Y" || value == "N";
    case CheckRule::Priority:
      return value.size() == 1 && value[0] >= '1' && value[0] <= '6';
    case CheckRule::Delay:
      return TextOf(green, *check.phone).empty() || NumericValue(value) != 0;
  }
  return false;
}

bool ValidateGreenArea(Screen& screen, MessageView& messages) {
  const UnitConfiguration green = screen.ReadArea(Area::Green);
  for (const Check& check : StoreChecks()) {
    if (!Passes(check, green)) {
      ShowFieldFailure(messages, check.failureName);
      return false;
    }
  }
  return true;
}

}  // namespace dialset
