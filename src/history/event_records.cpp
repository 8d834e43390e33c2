/*
 * Packs an event's sent and received records into compressed values and reads them back. A write
 * goes through one prepared insert that can be reused from event to event. A read of one event
 * looks for its packed row first and turns to the older table, a row a record, only when there is
 * none; a read of the whole history walks the packed table and then the older one. A value that
 * fails the unpacking checks ends the read with an error naming its event.
 */
#include "history/event_records.h"

#include <QSqlQuery>
#include <QVariant>
#include <map>
#include <utility>

#include "history/unit_text.h"

namespace dialset {

namespace {

// No event holds more; the team's server and the journal refuse longer records.
constexpr size_t kMostRecords = 24;
constexpr size_t kLongestRecord = 512;
// The largest plain size a packed value may claim: 24 records of 512 bytes, each with its two
// length bytes, make 24 * 514 = 12336.
constexpr qsizetype kLongestUnpacked = kMostRecords * (2 + kLongestRecord);

// The database itself reports nothing wrong when a value merely fails to unpack, so the error is
// made by hand and callers handle both kinds alike.
QSqlError Unreadable(long long eventId) {
  return QSqlError(
      QStringLiteral("the records of event %1 are not as DialSet keeps them").arg(eventId), {},
      QSqlError::StatementError);
}

// On failure only `error` is set and `records` stays as it was; on success it is replaced whole.
bool Unpacked(const QVariant& value, long long eventId, std::vector<std::string>& records,
              QSqlError& error) {
  std::optional<std::vector<std::string>> unpacked = UnpackRecords(value.toByteArray());
  if (!unpacked) {
    error = Unreadable(eventId);
    return false;
  }
  records = std::move(*unpacked);
  return true;
}

// The records of the files written before, a row a record.
bool ReadRecordRows(QSqlDatabase& db, long long eventId, std::vector<std::string>& sent,
                    std::vector<std::string>& received, QSqlError& error) {
  QSqlQuery rows(db);
  rows.setForwardOnly(true);
  // Ordering by number within a direction gives each list back in the order of its records.
  rows.prepare(QStringLiteral(
      "SELECT direction, text FROM records WHERE event_id = ? ORDER BY direction, number"));
  rows.addBindValue(eventId);
  if (!rows.exec()) {
    error = rows.lastError();
    return false;
  }
  // Rows are appended, so the caller hands in empty lists. A direction other than "sent" counts as
  // received.
  while (rows.next())
    (rows.value(0).toString() == QLatin1String("sent") ? sent : received)
        .push_back(UnitBytes(rows.value(1).toString()));
  // next() returns false both at the end and on a failure; only lastError() tells a whole list
  // from one cut short.
  error = rows.lastError();
  return !error.isValid();
}

}  // namespace

// The plain form before compression is a chain of length and bytes: the records "AB" and "C"
// become 00 02 41 42 00 01 43. A length of 300 is written as 01 2C.
QByteArray PackRecords(const std::vector<std::string>& records) {
  if (records.empty()) return {};
  QByteArray plain;
  for (const std::string& record : records) {
    // Longer records never reach the history (see kLongestRecord): the
    // length's two bytes hold every one that does.
    const size_t length = std::min<size_t>(record.size(), 0xffff);
    plain.append(static_cast<char>(length >> 8));
    plain.append(static_cast<char>(length & 0xff));
    plain.append(record.data(), static_cast<qsizetype>(length));
  }
  return qCompress(plain, 9);
}

// An empty value is a valid empty list, while nullopt means the value was refused; callers must
// keep the two apart.
std::optional<std::vector<std::string>> UnpackRecords(const QByteArray& packed) {
  std::vector<std::string> records;
  if (packed.isEmpty()) return records;
  if (packed.size() < 4) return std::nullopt;
  // qCompress's own header: the unpacked size, most significant byte first.
  // Checked before qUncompress trusts it with an allocation.
  const auto byte = [&packed](int i) {
    // Going through uchar keeps a byte of 0x80 or more from being sign-extended where char is
    // signed, which would set all the higher bits of the size.
    return static_cast<quint32>(static_cast<uchar>(packed[i]));
  };
  const quint32 claimed = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  // A claim of zero is refused because PackRecords gives an empty list as an empty value and never
  // compresses it.
  if (claimed == 0 || claimed > static_cast<quint32>(kLongestUnpacked)) return std::nullopt;
  const QByteArray plain = qUncompress(packed);
  // qUncompress gives an empty array when the data is corrupt. The claimed size is not zero here,
  // so this comparison catches that as well.
  if (plain.size() != static_cast<qsizetype>(claimed)) return std::nullopt;
  for (qsizetype at = 0; at < plain.size();) {
    // Both length bytes must be there before they are read, and a 25th record is refused before it
    // is added.
    if (at + 2 > plain.size() || records.size() == kMostRecords) return std::nullopt;
    const size_t length = (static_cast<uchar>(plain[at]) << 8) | static_cast<uchar>(plain[at + 1]);
    at += 2;
    // `at` is already past the length bytes, so this compares with what is left: a length of 5
    // with 3 bytes remaining is refused.
    if (length > kLongestRecord || at + static_cast<qsizetype>(length) > plain.size())
      return std::nullopt;
    records.emplace_back(plain.constData() + at, length);
    at += static_cast<qsizetype>(length);
  }
  return records;
}

void PrepareEventRecords(QSqlQuery& insert) {
  insert.prepare(
      QStringLiteral("INSERT INTO event_records (event_id, sent, received, received_as_sent)"
                     " VALUES (?, ?, ?, ?)"));
}

// An event without records gets no row at all, and that counts as success.
bool WriteEventRecords(QSqlQuery& insert, long long eventId, const std::vector<std::string>& sent,
                       const std::vector<std::string>& received, QSqlError& error) {
  if (sent.empty() && received.empty()) return true;
  // A null value is bound as NULL, which the table refuses: no records are
  // an empty value.
  const auto value = [](const QByteArray& packed) {
    return packed.isNull() ? QByteArray("", 0) : packed;
  };
  // With the flag set, the received value is stored empty, so a reader must look at the flag
  // before it takes an empty value for "nothing received".
  const bool receivedAsSent = !sent.empty() && received == sent;
  // The positions follow the column order in PrepareEventRecords. All four are bound on each call,
  // so nothing is left over from the event before.
  insert.bindValue(0, eventId);
  insert.bindValue(1, value(PackRecords(sent)));
  insert.bindValue(2, value(receivedAsSent ? QByteArray() : PackRecords(received)));
  insert.bindValue(3, receivedAsSent ? 1 : 0);
  if (insert.exec()) return true;
  error = insert.lastError();
  return false;
}

// Both lists are cleared first, so they never mix with what the caller had in them. After a
// failure they may be partly filled.
bool ReadEventRecords(QSqlDatabase& db, long long eventId, std::vector<std::string>& sent,
                      std::vector<std::string>& received, QSqlError& error) {
  sent.clear();
  received.clear();
  QSqlQuery packed(db);
  packed.setForwardOnly(true);
  packed.prepare(QStringLiteral(
      "SELECT sent, received, received_as_sent FROM event_records WHERE event_id = ?"));
  packed.addBindValue(eventId);
  if (!packed.exec()) {
    error = packed.lastError();
    return false;
  }
  if (packed.next()) {
    if (!Unpacked(packed.value(0), eventId, sent, error)) return false;
    if (packed.value(2).toInt() == 1) {
      received = sent;
      return true;
    }
    return Unpacked(packed.value(1), eventId, received, error);
  }
  // Without this check a failed read would pass for an event that has no packed row, and the older
  // table would be asked instead.
  if ((error = packed.lastError()).isValid()) return false;
  // Ends the first statement before another one runs on the same connection.
  packed.finish();
  return ReadRecordRows(db, eventId, sent, received, error);
}

// Events are handed to `take` while the walk goes on, so a false result can come after some were
// already taken; the caller has to allow for that.
bool ReadAllEventRecords(QSqlDatabase& db, const TakeRecords& take, QSqlError& error) {
  {
    // The enclosing block destroys this query before the second table is read.
    QSqlQuery packed(db);
    packed.setForwardOnly(true);
    if (!packed.exec(QStringLiteral(
            "SELECT event_id, sent, received, received_as_sent FROM event_records"))) {
      error = packed.lastError();
      return false;
    }
    while (packed.next()) {
      const long long id = packed.value(0).toLongLong();
      std::vector<std::string> sent, received;
      if (!Unpacked(packed.value(1), id, sent, error)) return false;
      if (packed.value(3).toInt() == 1)
        received = sent;
      else if (!Unpacked(packed.value(2), id, received, error))
        return false;
      take(id, std::move(sent), std::move(received));
    }
    if ((error = packed.lastError()).isValid()) return false;
  }
  // The rows of the files written before, in the order of their key.
  QSqlQuery rows(db);
  rows.setForwardOnly(true);
  if (!rows.exec(QStringLiteral(
          "SELECT event_id, direction, text FROM records ORDER BY event_id, direction, number"))) {
    error = rows.lastError();
    return false;
  }
  // -1 stands for "no event yet", so the first call of `hand` passes nothing on.
  long long current = -1;
  std::vector<std::string> sent, received;
  // Moved-from strings and vectors have no promised content, so both lists are cleared before the
  // next event fills them.
  const auto hand = [&] {
    if (current >= 0) take(current, std::move(sent), std::move(received));
    sent.clear();
    received.clear();
  };
  while (rows.next()) {
    const long long id = rows.value(0).toLongLong();
    // The ordering keeps an event's rows together, so a new id means the one before is complete.
    // For ids 7, 7, 9 the lists of 7 are handed over on reaching 9.
    if (id != current) {
      hand();
      current = id;
    }
    (rows.value(1).toString() == QLatin1String("sent") ? sent : received)
        .push_back(UnitBytes(rows.value(2).toString()));
  }
  if ((error = rows.lastError()).isValid()) return false;
  // The last event has no row after it to trigger this. It comes after the error check, so an
  // event cut short by a failure is not handed over.
  hand();
  return true;
}

// `afterId` is left out and `lastId` is included, so steps such as 0 to 100 and 100 to 200 neither
// overlap nor leave a gap.
bool ReadThroughRecords(QSqlDatabase& db, long long afterId, long long lastId, QSqlError& error) {
  for (const char* sql :
       {"SELECT count(*), sum(length(sent) + length(received)) FROM event_records"
        " WHERE event_id > ? AND event_id <= ?",
        "SELECT count(*), sum(length(text)) FROM records WHERE event_id > ? AND event_id <= ?"}) {
    QSqlQuery read(db);
    read.prepare(QString::fromLatin1(sql));
    read.addBindValue(afterId);
    read.addBindValue(lastId);
    // An aggregate without GROUP BY gives one row even when no event is in the range, so a missing
    // row means a failure.
    if (!read.exec() || !read.next()) {
      error = read.lastError();
      return false;
    }
  }
  return true;
}

}  // namespace dialset
