#pragma once
#include <QJsonObject>
#include <string>
#include <variant>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

// The JSON form of a configuration, one key for each row of the field table:
// the seven full call sources as objects under their names in messages
// ("CallButt", ...) holding their members ("PhNr1", ..., "Prio"), every
// other member at the top ("StaffINPhNr", ..., "SerialNr"). Values are the
// texts as shown; the installation date is the three list indexes
// ("YearIndex", "MonthIndex", "DateIndex") as numbers. Light colours are not
// kept: they follow from the letters.

// A configuration as the Yellow Area shows it (what a read gives): its date
// texts become the list indexes they name.
QJsonObject YellowAreaToJson(const UnitConfiguration& yellow);

// A configuration as the Green Area holds it.
QJsonObject GreenAreaToJson(const UnitConfiguration& green);

// The Green Area a JSON object describes, its lights with their colours; or
// why it cannot be one, named by its key ("CallButt.PhNr1"): an unknown or
// missing key, a value of the wrong type, a character that Latin-1 cannot
// write, or a value that the field could not take from the keyboard (the
// gate of model/value_gate.h). Texts are the unit's bytes, one character a
// byte (Latin-1), both ways.
std::variant<UnitConfiguration, std::string> GreenAreaFromJson(const QJsonObject& json);

// A field's key: "CallButt.PhNr1" for a full source's member (the member
// inside its source's object), the member's name otherwise. The ward plan's
// columns are these keys too.
std::string KeyPath(const Field& field);

// The list a date field's index points into: "Year", "2003" .. "2020" and so on.
const std::vector<std::string>& DateListOf(FieldId id);

// The indented text of a JSON object, plain ASCII: every character above 0x7E
// as its \u escape.
std::string JsonText(const QJsonObject& json);

// Reads a whole JSON document; the text tells where it is not JSON.
std::variant<UnitConfiguration, std::string> GreenAreaFromJsonText(const std::string& text);

}  // namespace dialset
