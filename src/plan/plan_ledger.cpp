#include "plan/plan_ledger.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "history/event_words.h"
#include "history/unit_text.h"

namespace dialset {

namespace {

// Each change is a handful of statements; a reading of the rows a few
// hundred. Both far inside this on any disk that works.
constexpr std::chrono::milliseconds kBudget{2000};

// Seconds, as the events' times, so the two compare as texts.
QString NowUtc() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

std::string FromQ(const QVariant& value) {
  return UnitBytes(value.toString());
}

bool Fails(QSqlQuery& query, std::string& error) {
  error = query.lastError().text().toStdString();
  return false;
}

RowState StateOfWord(const std::string& word) {
  if (word == "verified") return RowState::Verified;
  if (word == "failed") return RowState::Failed;
  if (word == "skipped") return RowState::Skipped;
  return RowState::Waiting;
}

}  // namespace

std::string RowStateWord(RowState state) {
  switch (state) {
    case RowState::Waiting:
      return "waiting";
    case RowState::Verified:
      return "verified";
    case RowState::Failed:
      return "failed";
    case RowState::Skipped:
      return "skipped";
  }
  return "waiting";
}

PlanLedger::PlanLedger(HistoryStore& history, const Plan& plan) : history_(history), plan_(plan) {}

bool PlanLedger::Open() {
  long long id = 0;
  const bool done = history_.InTransaction(
      "keep the plan " + plan_.name, kBudget, [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT id FROM plans WHERE uuid = ?"));
        query.addBindValue(QString::fromStdString(plan_.uuid));
        if (!query.exec()) return Fails(query, error);
        if (query.next()) {
          id = query.value(0).toLongLong();
        } else {
          query.prepare(
              QStringLiteral("INSERT INTO plans (uuid, name, plan_file, template,"
                             " created_utc) VALUES (?, ?, ?, ?, ?)"));
          query.addBindValue(QString::fromStdString(plan_.uuid));
          query.addBindValue(QString::fromStdString(plan_.name));
          query.addBindValue(QString::fromStdString(plan_.planFile.string()));
          query.addBindValue(QString::fromStdString(plan_.templateName));
          query.addBindValue(NowUtc());
          if (!query.exec()) return Fails(query, error);
          id = query.lastInsertId().toLongLong();
        }
        const QString now = NowUtc();
        query.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO plan_rows (plan_id, row_number, room, serial, state, reason,"
            " event_uuid, changed_utc, seen_event_id) VALUES (?, ?, ?, ?, 'waiting', '', '', ?,"
            " 0)"));
        for (const PlanRow& row : plan_.rows) {
          query.addBindValue(id);
          query.addBindValue(row.number);
          query.addBindValue(UnitText(row.room));
          query.addBindValue(UnitText(row.serial));
          query.addBindValue(now);
          if (!query.exec()) return Fails(query, error);
        }
        // A STORE of a row that verified after the row last changed and
        // that the table does not show: this PC ended before it marked the
        // row, or another PC stored it.
        QSqlQuery reconcile(db);
        reconcile.prepare(QStringLiteral(
            "UPDATE plan_rows SET state = 'verified', reason = '', serial = e.serial,"
            " event_uuid = e.uuid, changed_utc = e.time_utc, seen_event_id = e.id"
            " FROM (SELECT max(id) AS id, plan_row, serial, uuid, time_utc FROM events"
            "       WHERE plan_uuid = ? AND command = ? AND outcome = ? GROUP BY plan_row) AS e"
            " WHERE plan_rows.plan_id = ? AND plan_rows.row_number = e.plan_row"
            " AND plan_rows.state <> 'verified' AND e.id > plan_rows.seen_event_id"));
        reconcile.addBindValue(QString::fromStdString(plan_.uuid));
        reconcile.addBindValue(QString::fromStdString(CommandWord(DeviceCommandKind::Store)));
        reconcile.addBindValue(QString::fromStdString(OutcomeWord(EventOutcome::Verified)));
        reconcile.addBindValue(id);
        if (!reconcile.exec()) return Fails(reconcile, error);
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  if (done) planId_ = id;
  return done;
}

std::vector<RowStatus> PlanLedger::Rows() {
  std::vector<RowStatus> rows;
  if (planId_ == 0) return rows;
  const bool done = history_.InTransaction(
      "read the plan " + plan_.name, kBudget, [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT row_number, room, serial, state, reason, event_uuid, changed_utc"
                           " FROM plan_rows WHERE plan_id = ? ORDER BY row_number"));
        query.addBindValue(planId_);
        if (!query.exec()) return Fails(query, error);
        while (query.next()) {
          RowStatus row;
          row.number = query.value(0).toInt();
          // Only the plan's own rows: the table is the plan's by its UUID,
          // but a row the file does not hold is nothing to show.
          if (!FindRow(plan_, row.number)) continue;
          row.room = FromQ(query.value(1));
          row.serial = FromQ(query.value(2));
          row.state = StateOfWord(FromQ(query.value(3)));
          row.reason = FromQ(query.value(4));
          row.eventUuid = FromQ(query.value(5));
          row.changedUtc = FromQ(query.value(6));
          rows.push_back(std::move(row));
        }
        if (query.lastError().isValid()) return Fails(query, error);
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  if (!done) rows.clear();
  return rows;
}

std::optional<RowStatus> PlanLedger::Row(int number) {
  for (RowStatus& row : Rows())
    if (row.number == number) return std::move(row);
  return std::nullopt;
}

std::optional<int> PlanLedger::NextRow() {
  const std::vector<RowStatus> rows = Rows();
  for (const RowStatus& row : rows)
    if (row.state == RowState::Waiting) return row.number;
  for (const RowStatus& row : rows)
    if (row.state == RowState::Failed) return row.number;
  return std::nullopt;
}

int PlanLedger::RowsLeft() {
  int left = 0;
  for (const RowStatus& row : Rows())
    if (row.state == RowState::Waiting || row.state == RowState::Failed) ++left;
  return left;
}

std::optional<RowStatus> PlanLedger::VerifiedRowHeldBy(const std::string& unitRoom,
                                                       const std::string& unitSerial) {
  if (unitRoom.empty()) return std::nullopt;
  for (RowStatus& row : Rows())
    if (row.state == RowState::Verified && row.room == unitRoom && row.serial == unitSerial)
      return std::move(row);
  return std::nullopt;
}

bool PlanLedger::SetState(int row, RowState state, const std::string& serial,
                          const std::string& reason, const std::string& eventUuid) {
  if (planId_ == 0 || !FindRow(plan_, row)) return false;
  const bool done = history_.InTransaction(
      "keep the state of row " + std::to_string(row) + " of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "UPDATE plan_rows SET state = ?, reason = ?, event_uuid = ?, changed_utc = ?,"
            " serial = coalesce(?, serial),"
            " seen_event_id = (SELECT coalesce(max(id), 0) FROM events)"
            " WHERE plan_id = ? AND row_number = ?"));
        query.addBindValue(QString::fromStdString(RowStateWord(state)));
        query.addBindValue(UnitText(reason));
        query.addBindValue(QString::fromStdString(eventUuid));
        query.addBindValue(NowUtc());
        query.addBindValue(serial.empty() ? QVariant() : QVariant(UnitText(serial)));
        query.addBindValue(planId_);
        query.addBindValue(row);
        if (!query.exec()) return Fails(query, error);
        if (query.numRowsAffected() != 1) {
          error = "the row is not in the history";
          return false;
        }
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  return done;
}

bool PlanLedger::MarkVerified(int row, const std::string& serial, const std::string& eventUuid) {
  return SetState(row, RowState::Verified, serial, {}, eventUuid);
}

bool PlanLedger::MarkFailed(int row, const std::string& reason, const std::string& eventUuid) {
  return SetState(row, RowState::Failed, {}, reason, eventUuid);
}

bool PlanLedger::Skip(int row) {
  return SetState(row, RowState::Skipped, {}, {}, {});
}

bool PlanLedger::ChooseAgain(int row) {
  return SetState(row, RowState::Waiting, {}, {}, {});
}

std::vector<PlanReportLine> PlanLedger::ReportLines() {
  std::vector<PlanReportLine> lines;
  for (RowStatus& row : Rows()) {
    PlanReportLine line;
    line.row = std::move(row);
    lines.push_back(std::move(line));
  }
  if (lines.empty()) return lines;
  history_.InTransaction(
      "read the events of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "SELECT unit_version, technician, pc, sent_by FROM events WHERE uuid = ?"));
        for (PlanReportLine& line : lines) {
          if (line.row.eventUuid.empty()) continue;
          query.addBindValue(QString::fromStdString(line.row.eventUuid));
          if (!query.exec()) return Fails(query, error);
          if (query.next()) {
            line.unitVersion = FromQ(query.value(0));
            line.technician = query.value(1).toString().toStdString();
            line.pc = query.value(2).toString().toStdString();
            line.sentBy = query.value(3).toString().toStdString();
          }
          query.finish();
        }
        return true;
      });
  return lines;
}

}  // namespace dialset
