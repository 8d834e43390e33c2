// Cross-checks of the field table: each row's facts must agree with each
// other and with the records, the orders and the readers' lists made from
// them, so that a row changed in one fact and not in another is caught here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/dates.h"
#include "model/field_comparisons.h"
#include "model/field_table.h"
#include "model/parameter_layout.h"
#include "model/parameter_list.h"

namespace dialset {
namespace {

// Every id other than the year's and the month's gets the date's limit, so callers first check
// that the field is a DateIndex.
int LastListIndex(FieldId id) {
  if (id == UnitField(UnitMember::YearIndex)) return kMaxYearIndex;
  if (id == UnitField(UnitMember::MonthIndex)) return kMaxMonthIndex;
  return kMaxDateIndex;
}

TEST(RecordPlacesTest, EveryFieldHasPlacesAsWideAsItsValue) {
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.memberName + " " + f.greenControl);
    // Cells and positions count from 1, so 0 would mean a field without a place in the record.
    ASSERT_GE(f.record.cell, 1) << "the unit holds every field";
    EXPECT_LE(f.record.cell, kRecordCount);
    EXPECT_GE(f.record.position, 1);
    // A date is packed as the digits of its index, so its places must fit the largest one: an
    // index of 31 takes 2.
    if (f.kind == FieldKind::DateIndex) {
      EXPECT_EQ(f.record.places, static_cast<int>(std::to_string(LastListIndex(f.id)).size()));
    } else {
      EXPECT_EQ(f.record.places, f.width);
    }
    // The last place taken is position + places - 1: a field at 3 with 2 places covers 3 and 4.
    EXPECT_LE(f.record.position + f.record.places - 1, kRecordLength) << "cell " << f.record.cell;
  }
}

// Every single place is entered, not just a field's first one, so a partial overlap is found too.
// emplace leaves the earlier owner in the map, which lets the message name both fields.
TEST(RecordPlacesTest, NoTwoFieldsShareAPlace) {
  std::map<std::pair<int, int>, std::string> taken;  // (cell, position) -> member
  for (const Field& f : Fields())
    for (int p = 0; p < f.record.places; ++p) {
      const auto at = std::make_pair(f.record.cell, f.record.position + p);
      const auto [it, fresh] = taken.emplace(at, f.greenControl);
      EXPECT_TRUE(fresh) << f.greenControl << " and " << it->second << " share cell " << at.first
                         << " place " << at.second;
    }
}

TEST(RecordPlacesTest, TheLayoutHoldsEveryFieldOnceInCellOrder) {
  std::set<int> seen;
  const RecordSlot* previous = nullptr;
  for (const RecordSlot& slot : RecordLayout()) {
    const Field& f = FieldOf(slot.field);
    EXPECT_TRUE(seen.insert(static_cast<int>(slot.field)).second) << f.greenControl;
    EXPECT_EQ(slot.cell, f.record.cell);
    EXPECT_EQ(slot.position, f.record.position);
    EXPECT_EQ(slot.width, f.record.places);
    EXPECT_EQ(slot.cutAtBlank, f.record.cutAtBlank);
    if (previous) {
      // The order must be strict, by cell and then by position within a cell; two slots with the
      // same start fail as well.
      EXPECT_TRUE(previous->cell < slot.cell ||
                  (previous->cell == slot.cell && previous->position < slot.position))
          << f.greenControl;
    }
    previous = &slot;
  }
  // No slot repeats a field, so equal counts mean that none is left out.
  EXPECT_EQ(seen.size(), Fields().size());
}

// A character of its own for every field, so that a value packed at another
// field's place is told apart.
char MarkOf(const Field& f) {
  // Blank and '#' are left out on purpose: they fill the unused places in the two tests below and
  // must not pass for a field's mark.
  static const std::string marks =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&()*+-/:;<=>?@[]^_{|}~";
  // The remainder keeps the index inside the string. Marks start to repeat once there are more
  // fields than marks.
  return marks[static_cast<size_t>(f.id) % marks.size()];
}

TEST(RecordPlacesTest, PackingPutsEveryValueAtItsPlacesAndNowhereElse) {
  UnitConfiguration green;
  // Every value fills its field to the last place, dates by their largest index, so that a value
  // put one place off runs into a neighbour or a blank.
  for (const Field& f : Fields()) {
    if (f.kind == FieldKind::DateIndex)
      DateIndexOf(green, f.id) = LastListIndex(f.id);
    else
      TextOf(green, f.id) = std::string(static_cast<size_t>(f.record.places), MarkOf(f));
  }
  ParameterList list;
  PackParameterList(green, list);

  // The expected records are built from the table alone: blank lines of full length, with each
  // value laid over its own places. Positions count from 1 and strings from 0, hence the - 1
  // below.
  std::map<int, std::string> expected;
  for (int cell = 1; cell <= kRecordCount; ++cell)
    expected[cell] = std::string(static_cast<size_t>(kRecordLength), ' ');
  for (const Field& f : Fields()) {
    const std::string value =
        f.kind == FieldKind::DateIndex ? std::to_string(LastListIndex(f.id)) : TextOf(green, f.id);
    expected[f.record.cell].replace(static_cast<size_t>(f.record.position - 1), value.size(),
                                    value);
  }
  // Whole cells are compared, so a stray character between the fields fails too.
  for (int cell = 1; cell <= kRecordCount; ++cell) EXPECT_EQ(list[cell], expected[cell]) << cell;
}

TEST(RecordPlacesTest, UnpackingTakesEveryTypedValueFromItsPlaces) {
  ParameterList list;
  // The filler marks places that belong to no field; reading one place too far brings a '#' or
  // another field's mark into the value.
  for (int cell = 1; cell <= kRecordCount; ++cell)
    list[cell] = std::string(static_cast<size_t>(kRecordLength), '#');
  for (const Field& f : Fields())
    list[f.record.cell].replace(static_cast<size_t>(f.record.position - 1),
                                static_cast<size_t>(f.record.places),
                                std::string(static_cast<size_t>(f.record.places), MarkOf(f)));
  const UnitConfiguration yellow = UnpackToYellowArea(list);
  for (const Field& f : Fields()) {
    // Lights and dates show names for what they read; the others show it.
    if (f.kind == FieldKind::Light || f.kind == FieldKind::DateIndex) continue;
    EXPECT_EQ(TextOf(yellow, f.id), std::string(static_cast<size_t>(f.record.places), MarkOf(f)))
        << f.greenControl;
  }
}

TEST(PalettePlacesTest, EveryPlaceOfTheLineIsOneFieldsOrReserved) {
  constexpr int kLine = 88;
  std::map<int, std::string> taken;
  // The asserts leave only this lambda, not the test: a place outside the line is reported and not
  // entered, and the remaining fields are still checked.
  auto take = [&](int place, const std::string& what) {
    ASSERT_GE(place, 1) << what;
    ASSERT_LE(place, kLine) << what;
    const auto [it, fresh] = taken.emplace(place, what);
    EXPECT_TRUE(fresh) << what << " and " << it->second << " share place " << place;
  };
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.greenControl);
    take(f.palette.value, f.greenControl);  // a palette keeps every field
    if (f.kind == FieldKind::Light) {
      take(f.palette.colour, f.greenControl + " colour");
    } else {
      EXPECT_EQ(f.palette.colour, 0) << "only a light has a colour";
    }
    // Comparing the two truth values works both ways: the flag must be set on the staff assist
    // light and clear on every other row.
    EXPECT_EQ(f.palette.bareColour,
              f.id == SourceField(CallSource::StaffAsist, SourceMember::Light));
  }
  // What no field has taken must be exactly the reserved places. A field moved onto one of them,
  // or dropped from the table, changes this list.
  std::vector<int> free;
  for (int place = 1; place <= kLine; ++place)
    if (!taken.count(place)) free.push_back(place);
  EXPECT_EQ(free, (std::vector<int>{69, 70, 78, 79})) << "the four reserved fields";
}

// Has tells whether a row belongs in the order. A count of 1 is wanted for those that do and 0 for
// the others, so a missing, a doubled and an uninvited field all fail. Indexing the map gives 0
// for a field that never occurred.
template <typename Has>
void ExpectEachOnceAndOnlyThese(const std::vector<FieldId>& order, Has has, const char* what) {
  std::map<int, int> times;
  for (FieldId id : order) ++times[static_cast<int>(id)];
  for (const Field& f : Fields())
    EXPECT_EQ(times[static_cast<int>(f.id)], has(f) ? 1 : 0) << what << ": " << f.greenControl;
}

TEST(FieldOrdersTest, VerifyComparesEveryComparedFieldOnceWithItsRowsRule) {
  ExpectEachOnceAndOnlyThese(
      VerifyOrder(), [](const Field& f) { return f.compare.has_value(); }, "Verify");
  // The comparisons must repeat what the field's row says, and a name to report is required for
  // each, as a failure is shown by it.
  for (const Comparison& c : VerifyComparisons()) {
    const Field& f = FieldOf(c.field);
    EXPECT_EQ(c.kind, *f.compare) << f.greenControl;
    EXPECT_EQ(c.failureName, f.verifyName);
    EXPECT_FALSE(c.failureName.empty()) << f.greenControl;
  }
}

TEST(FieldOrdersTest, TheStoreChecksTakeEveryCheckedFieldOnce) {
  ExpectEachOnceAndOnlyThese(
      StoreCheckOrder(), [](const Field& f) { return f.check.has_value(); }, "store checks");
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.greenControl);
    // A field without a check must not carry a check name either, so that the two facts change
    // together.
    if (!f.check) {
      EXPECT_TRUE(f.checkName.empty());
      continue;
    }
    EXPECT_FALSE(f.checkName.empty());
    // A delay is checked against phone numbers of its own row; nothing else is.
    EXPECT_EQ(f.delayFor.empty(), *f.check != CheckRule::Delay);
    for (FieldId phone : f.delayFor) {
      EXPECT_EQ(FieldOf(phone).kind, FieldKind::PhoneNumber);
      EXPECT_EQ(FieldOf(phone).source, f.source);
      // An assert, because the next line reads both forms and neither may be empty there.
      ASSERT_TRUE(FieldOf(phone).form && f.form);
      EXPECT_EQ(FieldOf(phone).form->row, f.form->row);
    }
  }
}

TEST(FieldOrdersTest, AReaderFindsEveryFieldOnceInTheReport) {
  // The full sources have their own table and the report's head gives the
  // site; every other field stands in one of the report's lists.
  const std::set<int> head = {static_cast<int>(UnitField(UnitMember::FacilityName)),
                              static_cast<int>(UnitField(UnitMember::RoomNr)),
                              static_cast<int>(UnitField(UnitMember::SerialNr))};
  std::vector<FieldId> report;
  // The begin and the end of each list come from two calls, so ReaderOrder must hand back the same
  // list both times.
  for (ReaderList list :
       {ReaderList::ReportPresence, ReaderList::ReportDelays, ReaderList::ReportDate})
    report.insert(report.end(), ReaderOrder(list).begin(), ReaderOrder(list).end());
  ExpectEachOnceAndOnlyThese(
      report, [&](const Field& f) { return !f.source && !head.count(static_cast<int>(f.id)); },
      "report");
}

TEST(FieldOrdersTest, TheHistoryWindowShowsEveryFieldButTheHiddenOneOnce) {
  // A copy, as the fields placed on the form are added to it. A field that stands both in the
  // settings list and on the form is then counted twice and fails.
  std::vector<FieldId> shown = ReaderOrder(ReaderList::HistorySettings);
  std::set<std::pair<int, int>> cells;
  for (const Field& f : Fields())
    if (f.form) {
      shown.push_back(f.id);
      // The insert fails when another field already stands at the same row and column.
      EXPECT_TRUE(
          cells.insert({static_cast<int>(f.form->row), static_cast<int>(f.form->column)}).second)
          << f.greenControl << " shares its cell";
      if (f.source) {
        // A source's fields must stand in that source's own row.
        EXPECT_EQ(f.form->row, *f.source) << f.greenControl;
      }
    }
  // The fields of kind AtSource are the hidden ones and must appear in neither place.
  ExpectEachOnceAndOnlyThese(
      shown, [](const Field& f) { return f.kind != FieldKind::AtSource; }, "history window");
}

TEST(FieldTableTest, NamesAndValuesAreEachFieldsOwn) {
  std::set<std::string> labels;
  std::set<std::string> spoken;
  std::set<std::string> members;
  // Addresses within the one config: two ids that reach the same member would give the same
  // address and fail the insert.
  std::set<const std::string*> texts;
  UnitConfiguration config;
  for (const Field& f : Fields()) {
    SCOPED_TRACE(f.greenControl);
    EXPECT_TRUE(labels.insert(f.label).second) << f.label;
    EXPECT_TRUE(spoken.insert(f.spokenName).second) << f.spokenName;
    // Sources share member names such as PhNr1, so the source's message name is put in front; only
    // the pair has to be unique.
    const std::string member =
        (f.source ? std::string(InfoOf(*f.source).messageName) + "." : "") + f.memberName;
    EXPECT_TRUE(members.insert(member).second) << member;
    EXPECT_TRUE(texts.insert(&TextOf(config, f.id)).second) << "a value of its own";
    EXPECT_EQ(f.filter, FilterOf(f.kind));
  }
}

TEST(FieldTableTest, StartUpValuesFitTheirFields) {
  for (const Field& f : Fields()) {
    // An empty default has nothing to fit, and a toggle's is held to the width but not to the key
    // filter.
    if (f.greenDefault.empty()) continue;
    SCOPED_TRACE(f.greenControl);
    EXPECT_LE(static_cast<int>(f.greenDefault.size()), f.width);
    if (!f.IsToggle()) {
      EXPECT_TRUE(TextAccepted(f.filter, f.greenDefault));
    }
  }
}

}  // namespace
}  // namespace dialset
