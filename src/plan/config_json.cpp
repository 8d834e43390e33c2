/*
 * Turns a configuration into JSON and back by walking the field table in both directions, so the
 * writer and the reader agree on keys and nesting. Writing goes through ToJson, and its two
 * callers differ only in how they find the list index of a date. Reading checks the key names and
 * the source objects first, then fills a fresh configuration field by field and returns at the
 * first problem, so a caller gets a complete Green Area or a reason, never a partly filled one.
 * Light colours are worked out again from the letters while reading.
 */
#include "plan/config_json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "history/unit_text.h"
#include "model/dates.h"
#include "model/field_table.h"
#include "model/lights.h"
#include "model/numeric.h"
#include "model/value_gate.h"

namespace dialset {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Key(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString SourceKey(const Field& field) {
  return Key(InfoOf(*field.source).messageName);
}

// The list index a Yellow date text names. The Yellow Area shows a place
// outside its list as the place's own digits, which are then the index.
int DateIndexOfText(FieldId id, const std::string& text) {
  // The list is searched first and its position is the index: in the year list, which starts
  // "Year", "2003", the text "2003" gives 1. A text such as "25" matches no year and is read as
  // the number 25.
  const auto& list = DateListOf(id);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i);
  return static_cast<int>(NumericValue(text));
}

QJsonObject ToJson(const UnitConfiguration& config,
                   const std::function<int(const Field&)>& dateIndex) {
  QJsonObject top;
  // The source objects are filled apart and put into the top object after the loop. A QJsonObject
  // stores values, so an object inserted earlier would not receive members added to it later.
  std::vector<QJsonObject> sources(kFullSourceCount);
  for (const Field& field : Fields()) {
    const QString key = Key(field.memberName);
    const QJsonValue value = field.kind == FieldKind::DateIndex
                                 ? QJsonValue(dateIndex(field))
                                 : QJsonValue(UnitText(TextOf(config, field.id)));
    if (field.source)
      sources[static_cast<size_t>(*field.source)].insert(key, value);
    else
      top.insert(key, value);
  }
  for (int s = 0; s < kFullSourceCount; ++s)
    top.insert(Key(InfoOf(static_cast<CallSource>(s)).messageName),
               sources[static_cast<size_t>(s)]);
  return top;
}

// The highest index a date field may hold. A year list of "Year" and "2003" to "2020" has 19
// items, so this gives 18.
int LastIndexOf(FieldId id) {
  return static_cast<int>(DateListOf(id).size()) - 1;
}

}  // namespace

std::string KeyPath(const Field& field) {
  if (!field.source) return field.memberName;
  return std::string(InfoOf(*field.source).messageName) + "." + field.memberName;
}

const std::vector<std::string>& DateListOf(FieldId id) {
  if (id == UnitField(UnitMember::YearIndex)) return YearListItems();
  if (id == UnitField(UnitMember::MonthIndex)) return MonthListItems();
  // Every id other than the year's and the month's ends here, so callers must pass a date field.
  return DateListItems();
}

QJsonObject YellowAreaToJson(const UnitConfiguration& yellow) {
  return ToJson(yellow,
                [&](const Field& f) { return DateIndexOfText(f.id, TextOf(yellow, f.id)); });
}

QJsonObject GreenAreaToJson(const UnitConfiguration& green) {
  return ToJson(green, [&](const Field& f) { return DateIndexOf(green, f.id); });
}

std::variant<UnitConfiguration, std::string> GreenAreaFromJson(const QJsonObject& json) {
  // Every key the table knows, at the top and inside each source; anything
  // else is refused rather than passed over, so a misspelt key never leaves
  // a field silently as it was.
  std::set<QString> topKeys;
  // One set for each source, so a member that the table gives to one source is still unknown
  // inside another that lacks it.
  std::vector<std::set<QString>> sourceKeys(kFullSourceCount);
  for (const Field& field : Fields()) {
    if (field.source)
      sourceKeys[static_cast<size_t>(*field.source)].insert(Key(field.memberName));
    else
      topKeys.insert(Key(field.memberName));
  }
  for (int s = 0; s < kFullSourceCount; ++s)
    topKeys.insert(Key(InfoOf(static_cast<CallSource>(s)).messageName));

  // Unknown keys are looked for before missing fields, so a misspelt member is reported as it was
  // written and not as the absence of the right one.
  for (auto it = json.begin(); it != json.end(); ++it)
    if (!topKeys.count(it.key())) return "unknown key \"" + it.key().toStdString() + "\"";
  for (int s = 0; s < kFullSourceCount; ++s) {
    const QString name = Key(InfoOf(static_cast<CallSource>(s)).messageName);
    if (!json.contains(name)) return "missing key \"" + name.toStdString() + "\"";
    // Needed before toObject, which turns a value of another type into an empty object; the
    // message would then blame a missing member instead of the wrong type.
    if (!json.value(name).isObject())
      return "\"" + name.toStdString() + "\" must be an object of the source's settings";
    const QJsonObject source = json.value(name).toObject();
    for (auto it = source.begin(); it != source.end(); ++it)
      if (!sourceKeys[static_cast<size_t>(s)].count(it.key()))
        return "unknown key \"" + name.toStdString() + "." + it.key().toStdString() + "\"";
  }

  UnitConfiguration green;
  for (const Field& field : Fields()) {
    const QJsonObject holder = field.source ? json.value(SourceKey(field)).toObject() : json;
    const QString key = Key(field.memberName);
    const std::string path = KeyPath(field);
    if (!holder.contains(key)) return "missing key \"" + path + "\"";
    const QJsonValue value = holder.value(key);
    if (field.kind == FieldKind::DateIndex) {
      // A fraction, a negative number or one past the list is refused before the cast to int: with
      // a last index of 18, 18 and 18.0 pass, while 18.5 and 19 do not.
      const double number = value.toDouble(-1);
      const int last = LastIndexOf(field.id);
      if (!value.isDouble() || number != std::floor(number) || number < 0 || number > last)
        return "\"" + path + "\" must be a whole number from 0 to " + std::to_string(last);
      DateIndexOf(green, field.id) = static_cast<int>(number);
      continue;
    }
    if (!value.isString()) return "\"" + path + "\" must be a text";
    const QString unicode = value.toString();
    // The unit keeps one byte a character: what Latin-1 cannot write would
    // reach it as some other character.
    for (const QChar c : unicode)
      if (c.unicode() > 0xFF) {
        // A QChar has 16 bits, so at most four hex digits follow "U+" and the buffer has room to
        // spare.
        char code[12];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.unicode()));
        return "\"" + path + "\" holds the character " + code +
               ", which the unit cannot keep (it keeps Latin-1, one byte a character)";
      }
    std::string text = UnitBytes(unicode);
    // The gate sees the text as it was given; a light's single blank is turned into an empty text
    // only after it has passed.
    if (auto refusal = RefusedText(field, text)) return RefusalText(*refusal, path);
    if (field.kind == FieldKind::Light) {
      if (text == " ") text.clear();  // the device's blank is no light
      // The colour is taken from the text after the blank is cleared, and before the text is moved
      // away below.
      LightColourOf(green, field.id) = LightColourFor(text, Area::Green, field.codeBlueRow);
    }
    TextOf(green, field.id) = std::move(text);
  }
  return green;
}

std::string JsonText(const QJsonObject& json) {
  // Qt writes the characters above 0x7F as UTF-8; written as escapes instead,
  // the text is plain ASCII, which no terminal takes for a command (C1
  // controls included) and which reads back to the same characters.
  const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (const QChar c : text) {
    const unsigned code = c.unicode();
    if (code < 0x7F) {
      out += static_cast<char>(code);
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
  }
  return out;
}

std::variant<UnitConfiguration, std::string> GreenAreaFromJsonText(const std::string& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  if (error.error != QJsonParseError::NoError)
    return "not JSON: " + error.errorString().toStdString() + " at character " +
           std::to_string(error.offset);
  // An array is valid JSON and passes the parser, so it has to be turned away here.
  if (!document.isObject()) return "not a JSON object";
  return GreenAreaFromJson(document.object());
}

}  // namespace dialset
