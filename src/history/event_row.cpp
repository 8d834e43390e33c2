/*
 * Converts between rows of the table `events` and EventRow through one list that pairs each
 * column's name with a kind and a pointer to member. The member's type picks the conversion at
 * compile time, and the kind separates a unit's bytes from UTF-8 text. A reader matches the
 * result's column names against the list once and then fetches each row by position.
 */
#include "history/event_row.h"

#include <QStringList>
#include <type_traits>

#include "history/unit_text.h"

namespace dialset {

namespace {

using Kind = EventColumn::Kind;

}  // namespace

// The list is built once and never changes, so the pointers that FindEventColumn returns and
// EventRowReader keeps stay valid. Its order is also the order of EventColumnList, which matters
// to code that reads by position. A new member's type must be one of those in EventColumn's
// variant.
const std::vector<EventColumn>& EventColumns() {
  static const std::vector<EventColumn> columns = {
      {"id", Kind::Number, &EventRow::localId},
      {"time_utc", Kind::UnitBytes, &EventRow::timeUtc},
      {"time_local", Kind::UnitBytes, &EventRow::timeLocal},
      {"command", Kind::Utf8, &EventRow::command},
      {"port", Kind::Number, &EventRow::port},
      {"port_target", Kind::Utf8, &EventRow::portTarget},
      {"unit_version", Kind::UnitBytes, &EventRow::unitVersion},
      {"facility", Kind::UnitBytes, &EventRow::facility},
      {"room", Kind::UnitBytes, &EventRow::room},
      {"serial", Kind::UnitBytes, &EventRow::serial},
      {"sent_count", Kind::Number, &EventRow::sentCount},
      {"outcome", Kind::Utf8, &EventRow::outcome},
      {"outcome_text", Kind::UnitBytes, &EventRow::outcomeText},
      {"messages", Kind::UnitBytes, &EventRow::messages},
      {"uuid", Kind::UnitBytes, &EventRow::uuid},
      // The PC's and the technician's names are kept as UTF-8 text, not as
      // a unit's bytes.
      {"pc", Kind::Utf8, &EventRow::pc},
      {"technician", Kind::Utf8, &EventRow::technician},
      {"plan_uuid", Kind::UnitBytes, &EventRow::planUuid},
      {"plan_row", Kind::Number, &EventRow::planRow},
      {"origin", Kind::Utf8, &EventRow::origin},
      {"synced", Kind::Number, &EventRow::synced},
      {"sent_by", Kind::Utf8, &EventRow::sentBy},
      {"arrived_utc", Kind::UnitBytes, &EventRow::arrivedUtc},
  };
  return columns;
}

// The comparison is exact, including case.
const EventColumn* FindEventColumn(const QString& name) {
  for (const EventColumn& column : EventColumns())
    if (name == QLatin1String(column.name)) return &column;
  return nullptr;
}

const QString& EventColumnList() {
  static const QString list = [] {
    QStringList names;
    for (const EventColumn& column : EventColumns()) names << QLatin1String(column.name);
    return names.join(QStringLiteral(", "));
  }();
  return list;
}

// The kind matters only for strings. A lone byte 0xE9 from a unit is not valid UTF-8, and
// fromStdString would replace it, so such columns go through UnitText.
QVariant EventColumnValue(const EventRow& row, const EventColumn& column) {
  return std::visit(
      [&](auto member) -> QVariant {
        const auto& value = row.*member;
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>)
          return column.kind == Kind::UnitBytes ? UnitText(value) : QString::fromStdString(value);
        else if constexpr (std::is_same_v<Value, bool>)
          return value ? 1 : 0;
        else
          return value;
      },
      column.member);
}

// The reverse of EventColumnValue, and the two must change together: a bool is written as 1 or 0,
// and only 1 reads back as true. A NULL number becomes 0.
void SetEventColumn(EventRow& row, const EventColumn& column, const QVariant& value) {
  std::visit(
      [&](auto member) {
        auto& into = row.*member;
        using Value = std::decay_t<decltype(into)>;
        if constexpr (std::is_same_v<Value, std::string>)
          into = column.kind == Kind::UnitBytes ? UnitBytes(value.toString())
                                                : value.toString().toStdString();
        else if constexpr (std::is_same_v<Value, bool>)
          into = value.toInt() == 1;
        else if constexpr (std::is_same_v<Value, long long>)
          into = value.toLongLong();
        else
          into = value.toInt();
      },
      column.member);
}

// Takes the names from the result, so the query must have its select list by now. If a name occurs
// twice, both places are kept and the later one wins in Read.
EventRowReader::EventRowReader(const QSqlQuery& query) {
  const QSqlRecord record = query.record();
  for (int at = 0; at < record.count(); ++at)
    if (const EventColumn* column = FindEventColumn(record.fieldName(at)))
      selected_.emplace_back(column, at);
}

// `query` must have the same select list as the one given to the constructor and stand on a row,
// since only positions are used here.
EventRow EventRowReader::Read(const QSqlQuery& query) const {
  EventRow row;
  for (const auto& [column, at] : selected_) SetEventColumn(row, *column, query.value(at));
  return row;
}

}  // namespace dialset
