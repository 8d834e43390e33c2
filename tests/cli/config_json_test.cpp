/*
 * Checks the JSON form of a unit configuration in both directions, and against the packed records.
 * A filled configuration goes out through GreenAreaToJson or YellowAreaToJson and comes back
 * through GreenAreaFromJson or its text variant, which return either a configuration or a message.
 * GreenOf unwraps that answer for the round trip by fields, while Packed reduces a configuration
 * to records so that two can be compared record by record. The refusal test starts from good JSON
 * and spoils one thing per row.
 */
#include "plan/config_json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "model/field_table.h"
#include "model/lights.h"
#include "model/parameter_list.h"
#include "palettes/palette_fixtures.h"

namespace dialset::test {
namespace {

ParameterList Packed(const UnitConfiguration& green) {
  ParameterList records;
  PackParameterList(green, records);
  return records;
}

// A refusal is reported as a failure but does not stop the caller, which goes on with an empty
// configuration and shows the mismatching fields too. ASSERT macros cannot be used in a function
// that returns a value.
UnitConfiguration GreenOf(const QJsonObject& json) {
  auto green = GreenAreaFromJson(json);
  if (const auto* error = std::get_if<std::string>(&green)) ADD_FAILURE() << *error;
  return std::get_if<UnitConfiguration>(&green) ? std::get<UnitConfiguration>(green)
                                                : UnitConfiguration{};
}

TEST(ConfigJsonTest, EveryFieldOfTheTableHasItsKeyAndComesBack) {
  const UnitConfiguration filled = FilledGreenArea();
  const QJsonObject json = GreenAreaToJson(filled);
  EXPECT_EQ(json["CallButt"]["PhNr1"].toString(), "0123456789ABCDabcd*#,F01");
  EXPECT_EQ(json["StaffAsist"]["Prio"].toString(), "3");
  EXPECT_EQ(json["FacilityName"].toString(), "St.Mary's,Ward-7");
  EXPECT_EQ(json["YearIndex"].toInt(), 13);

  const UnitConfiguration back = GreenOf(json);
  // Walking the field table means that a field added to it is covered without a new line here.
  // Dates are compared by index, so they take their own branch.
  for (const Field& field : Fields()) {
    SCOPED_TRACE(field.memberName);
    if (field.kind == FieldKind::DateIndex) {
      EXPECT_EQ(DateIndexOf(back, field.id), DateIndexOf(filled, field.id));
    } else {
      EXPECT_EQ(TextOf(back, field.id), TextOf(filled, field.id));
    }
    if (field.kind == FieldKind::Light) {  // the letter's colour, not a blink's
      // The expected colour is worked out from the letter in filled, not copied from the colour
      // stored there, because the JSON holds a light as a letter such as R.
      EXPECT_EQ(LightColourOf(back, field.id),
                LightColourFor(TextOf(filled, field.id), Area::Green, field.codeBlueRow));
    }
  }
}

TEST(ConfigJsonTest, WhatAReadPrintsStoresTheSameRecordsAgain) {
  // Read from a unit, written to a file, stored into the next unit.
  const ParameterList records = Packed(FilledGreenArea());
  const QJsonObject read = YellowAreaToJson(UnpackToYellowArea(records));
  EXPECT_EQ(read["MonthIndex"].toInt(), 12);
  EXPECT_EQ(read["BedButt"]["Light"].toString(), "R");
  // Going through bytes puts the JSON writer and parser into the loop, not just the object in
  // memory.
  const QByteArray file = QJsonDocument(read).toJson();

  auto green = GreenAreaFromJsonText(file.toStdString());
  ASSERT_TRUE(std::holds_alternative<UnitConfiguration>(green)) << std::get<std::string>(green);
  const ParameterList again = Packed(std::get<UnitConfiguration>(green));
  // Records are numbered from 1, so the loop starts there and includes kRecordCount.
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(again[n], records[n]) << "record " << n;
}

TEST(ConfigJsonTest, ADateThatIsNoListItemReadsAsItsOwnDigits) {
  // The three texts cover three cases: 2005 gives index 3, Month has no digits and gives 0, and
  // the 7 is read in spite of its trailing blank.
  UnitConfiguration yellow;
  yellow.YearText = "2005";
  yellow.MonthText = "Month";
  yellow.DateText = "7 ";
  const QJsonObject json = YellowAreaToJson(yellow);
  EXPECT_EQ(json["YearIndex"].toInt(), 3);
  EXPECT_EQ(json["MonthIndex"].toInt(), 0);
  EXPECT_EQ(json["DateIndex"].toInt(), 7);
}

TEST(ConfigJsonTest, AFileThatIsNoConfigurationIsRefusedNamingTheKey) {
  const QJsonObject good = GreenAreaToJson(FilledGreenArea());
  struct Row {
    const char* name;
    // Changes the given object in place. The date rows probe the limits: 32 is one past the last
    // date, and 1.5 must be refused rather than cut to 1.
    std::function<void(QJsonObject&)> spoil;
    const char* message;
  } rows[] = {
      {"unknown key", [](QJsonObject& j) { j["RoomNumber"] = "1"; }, "unknown key \"RoomNumber\""},
      {"unknown key of a source",
       [](QJsonObject& j) {
         // toObject returns a copy, so the changed inner object has to be assigned back; without
         // that the row would test good JSON.
         QJsonObject s = j["Pendant"].toObject();
         s["Phone"] = "1";
         j["Pendant"] = s;
       },
       "unknown key \"Pendant.Phone\""},
      {"missing key", [](QJsonObject& j) { j.remove("SerialNr"); }, "missing key \"SerialNr\""},
      {"missing key of a source",
       [](QJsonObject& j) {
         QJsonObject s = j["CodeBlue"].toObject();
         s.remove("Prio");
         j["CodeBlue"] = s;
       },
       "missing key \"CodeBlue.Prio\""},
      {"missing source", [](QJsonObject& j) { j.remove("BedButt"); }, "missing key \"BedButt\""},
      {"number for a text", [](QJsonObject& j) { j["RoomNr"] = 204; }, "\"RoomNr\" must be a text"},
      {"text for a date", [](QJsonObject& j) { j["YearIndex"] = "2015"; },
       "\"YearIndex\" must be a whole number from 0 to 18"},
      {"date past its list", [](QJsonObject& j) { j["DateIndex"] = 32; },
       "\"DateIndex\" must be a whole number from 0 to 31"},
      {"fraction for a date", [](QJsonObject& j) { j["MonthIndex"] = 1.5; },
       "\"MonthIndex\" must be a whole number from 0 to 12"},
      {"source not an object", [](QJsonObject& j) { j["CallButt"] = "x"; },
       "\"CallButt\" must be an object"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy per row keeps the damage of one row out of the next, which might otherwise
    // report the wrong key.
    QJsonObject json = good;
    row.spoil(json);
    const auto result = GreenAreaFromJson(json);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result).find(row.message), std::string::npos)
        << std::get<std::string>(result);
  }
  // The text stops after the colon, so the JSON parser itself fails before a key can be checked.
  const auto notJson = GreenAreaFromJsonText("{\"RoomNr\": ");
  ASSERT_TRUE(std::holds_alternative<std::string>(notJson));
  EXPECT_NE(std::get<std::string>(notJson).find("not JSON"), std::string::npos);
}

}  // namespace
}  // namespace dialset::test
