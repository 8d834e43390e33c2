/*
 * Turns the stored state of the sync into the History button's tooltip and amber flag. A refused
 * server place is reported alone and an unnamed server gives an empty look; otherwise the tooltip
 * grows line by line from the state to the link. The moment and the zone are passed in, so no
 * clock is read here.
 */
#include "sync_look.h"

#include <QDateTime>
#include <QString>
#include <optional>

#include "model/duration_words.h"

namespace dialset {

namespace {

// Empty and unreadable texts both give nothing, so an unreadable failingSinceUtc counts as not
// failing. Qt takes a text without an offset as local time, so the text must carry its UTC mark.
std::optional<QDateTime> Parsed(const std::string& utc) {
  if (utc.empty()) return std::nullopt;
  QDateTime at = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  return at.toUTC();
}

QDateTime AsQt(std::chrono::system_clock::time_point now) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count(),
      Qt::UTC);
}

// "10:42" on the same day as now, "2026-12-12 10:42" on another.
std::string When(const QDateTime& at, const QDateTime& now, const QTimeZone& zone) {
  // Both days are compared in the zone shown, not in UTC: at UTC+2, 23:30 and 00:30 UTC are 01:30
  // and 02:30 of one day, so the date is left out.
  const QDateTime local = at.toTimeZone(zone);
  const QString format = local.date() == now.toTimeZone(zone).date()
                             ? QStringLiteral("HH:mm")
                             : QStringLiteral("yyyy-MM-dd HH:mm");
  return local.toString(format).toStdString();
}

std::string Events(int count) {
  return std::to_string(count) + (count == 1 ? " event" : " events");
}

}  // namespace

SyncLook LookOfSync(const SyncView& view, std::chrono::system_clock::time_point now,
                    const QTimeZone& zone) {
  SyncLook look;
  // Tested before serverNamed, so a problem is shown whatever that flag says.
  if (!view.problem.empty()) {
    // A place the technician wrote wrong is the server refusing us in effect:
    // nothing will ever reach it until it is put right.
    look.amber = true;
    // Outside text never stands on the first line, which decides whether a
    // tooltip is taken for markup.
    look.tooltip = "The team's history server cannot be used:\n" + view.problem;
    return look;
  }
  if (!view.serverNamed) return look;
  const QDateTime at = AsQt(now);
  const std::optional<QDateTime> failingSince = Parsed(view.failingSinceUtc);
  const std::optional<QDateTime> lastSuccess = Parsed(view.lastSuccessUtc);

  std::string state;
  // A refusal outranks an unreachable server when both flags are set. Without a readable start
  // time only a refusal is still told.
  if (failingSince) {
    const std::string since = When(*failingSince, at, zone);
    state = view.refused       ? "the server refuses this PC since " + since
            : view.unreachable ? "unreachable since " + since
                               : "failing since " + since;
  } else if (view.refused) {
    state = "the server refuses this PC";
  }
  // With 3 events waiting and no contact since 10:42 this reads "3 events waiting for the server
  // (unreachable since 10:42)".
  if (view.waiting > 0)
    look.tooltip = Events(view.waiting) + " waiting for the server" +
                   (state.empty() ? "" : " (" + state + ")");
  else if (!state.empty())
    look.tooltip = "The team's server: " + state;
  else
    look.tooltip = "Every event of this PC is on the team's server";
  if (lastSuccess)
    look.tooltip += "\nLast sync: " + When(*lastSuccess, at, zone);
  else
    look.tooltip += "\nNo sync has worked yet";
  // The cause is tied to a failure still going on, so a text left from before a success stays
  // hidden.
  if (failingSince && !view.lastFailure.empty()) look.tooltip += "\nWhy: " + view.lastFailure;
  if (view.heldBack > 0)
    look.tooltip += "\n" + Events(view.heldBack) +
                    " held back by a transaction open on the server for " +
                    DurationWords(view.heldBackSeconds);
  if (!view.link.empty()) look.tooltip += "\n" + view.link;

  // The limit itself does not count: 86400 seconds is not too long, 86401 is. A refusal turns the
  // button amber at once.
  const bool failingTooLong =
      failingSince &&
      failingSince->secsTo(at) >
          std::chrono::duration_cast<std::chrono::seconds>(kSyncFailingTooLong).count();
  look.amber = view.refused || failingTooLong;
  return look;
}

}  // namespace dialset
