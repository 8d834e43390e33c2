/*
 * Checks LookOfSync, which turns the state of the sync into a tooltip and an amber flag. It is
 * given the state, the current time and the time zone as arguments, so the table of cases needs no
 * window, server or real clock. Each case starts from a default or named SyncView, changes a few
 * fields and states the exact text expected. The cases around one day of failure fix the point at
 * which amber begins.
 */
#include "window/sync_look.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

// The trailing Z makes Qt read the text as UTC, so the result does not depend on the zone of the
// machine running the test.
std::chrono::system_clock::time_point At(const char* isoUtc) {
  const QDateTime at = QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

// Without a named server and without a problem the look is empty, so cases that expect a text
// start from here.
SyncView Named() {
  SyncView view;
  view.serverNamed = true;
  return view;
}

// The tooltip and the amber state over the sync's states and the time gone
// since it started failing; times in UTC unless the case says otherwise.
TEST(SyncLook, TellsTheStateInWordsAndTurnsAmberOnlyWhenTheSyncNeedsTheTechnician) {
  struct Case {
    const char* name;
    SyncView view;
    const char* now;
    std::string tooltip;
    bool amber;
    // Only the zone case sets this. The others leave it at UTC, so their tooltips show the same
    // hours as their inputs.
    QTimeZone zone = QTimeZone::utc();
  };
  // Each call changes a fresh copy, so no case can pass its fields on to the next.
  const auto with = [](auto change) {
    SyncView view = Named();
    change(view);
    return view;
  };
  const Case cases[] = {
      {"no server named: nothing to tell", {}, "2026-12-14T12:00:00Z", "", false},
      {"the server's place is refused", with([](SyncView& v) {
         // No server is named, yet the problem is still told, and amber comes at once because
         // waiting would not cure a refused setting.
         v.serverNamed = false;
         v.problem = "HistoryServer holds a password";
       }),
       "2026-12-14T12:00:00Z",
       "The team's history server cannot be used:\nHistoryServer holds a password", true},
      {"all sent", with([](SyncView& v) { v.lastSuccessUtc = "2026-12-14T11:58:00Z"; }),
       "2026-12-14T12:00:00Z", "Every event of this PC is on the team's server\nLast sync: 11:58",
       false},
      {"waiting, no sync tried yet", with([](SyncView& v) { v.waiting = 1; }),
       "2026-12-14T12:00:00Z", "1 event waiting for the server\nNo sync has worked yet", false},
      {"unreachable for an hour", with([](SyncView& v) {
         // The failure began earlier on the same day, so the tooltip gives only the hour, 10:42,
         // and no date.
         v.waiting = 3;
         v.unreachable = true;
         v.lastSuccessUtc = "2026-12-14T09:00:00Z";
         v.failingSinceUtc = "2026-12-14T10:42:00Z";
         v.lastFailure = "no answer from db.example";
       }),
       "2026-12-14T11:42:00Z",
       "3 events waiting for the server (unreachable since 10:42)\nLast sync: 09:00\n"
       "Why: no answer from db.example",
       false},
      {"unreachable for a day less a minute", with([](SyncView& v) {
         // From 12:01 the day before to 12:00 is 23 hours 59 minutes, one minute short of the
         // limit. The start lies on another day, so its date is shown.
         v.waiting = 3;
         v.unreachable = true;
         v.failingSinceUtc = "2026-12-13T12:01:00Z";
       }),
       "2026-12-14T12:00:00Z",
       "3 events waiting for the server (unreachable since 2026-12-13 12:01)\n"
       "No sync has worked yet",
       false},
      {"failing for exactly a day", with([](SyncView& v) {
         // Exactly 24 hours is not yet amber; it takes more than a day. `unreachable` is not set,
         // so the text says "failing".
         v.waiting = 2;
         v.failingSinceUtc = "2026-12-13T12:00:00Z";
       }),
       "2026-12-14T12:00:00Z",
       "2 events waiting for the server (failing since 2026-12-13 12:00)\nNo sync has worked yet",
       false},
      {"failing for more than a day", with([](SyncView& v) {
         // One minute more, 24 hours and 1 minute, turns it amber. The last success is only
         // reported; the day is counted from `failingSinceUtc`.
         v.waiting = 2;
         v.unreachable = true;
         v.lastSuccessUtc = "2026-12-10T08:00:00Z";
         v.failingSinceUtc = "2026-12-13T11:59:00Z";
       }),
       "2026-12-14T12:00:00Z",
       "2 events waiting for the server (unreachable since 2026-12-13 11:59)\n"
       "Last sync: 2026-12-10 08:00",
       true},
      {"refused a minute ago: amber at once", with([](SyncView& v) {
         // A refusal does not wait for the day to pass: one minute is enough. Nothing is waiting,
         // so the first line tells of the refusal instead of a count.
         v.refused = true;
         v.failingSinceUtc = "2026-12-14T11:59:00Z";
         v.lastFailure = "permission denied for table events";
       }),
       "2026-12-14T12:00:00Z",
       "The team's server: the server refuses this PC since 11:59\nNo sync has worked yet\n"
       "Why: permission denied for table events",
       true},
      {"shown in the PC's own zone", with([](SyncView& v) {
         // The zone is two hours ahead of UTC, so 10:42 becomes 12:42 and 08:15 becomes 10:15. The
         // age of the failure stays 18 minutes.
         v.waiting = 4;
         v.unreachable = true;
         v.lastSuccessUtc = "2026-12-14T08:15:00Z";
         v.failingSinceUtc = "2026-12-14T10:42:00Z";
       }),
       "2026-12-14T11:00:00Z",
       "4 events waiting for the server (unreachable since 12:42)\nLast sync: 10:15", false,
       QTimeZone(2 * 3600)},
      {"how the link is protected", with([](SyncView& v) {
         // The protection of the link is told even when all is well, on the last line.
         v.lastSuccessUtc = "2026-12-14T11:58:00Z";
         v.link = "The link to the server is encrypted (TLS, the server checked)";
       }),
       "2026-12-14T12:00:00Z",
       "Every event of this PC is on the team's server\nLast sync: 11:58\n"
       "The link to the server is encrypted (TLS, the server checked)",
       false},
      {"events held back by an open transaction: told, not amber", with([](SyncView& v) {
         v.lastSuccessUtc = "2026-12-14T11:58:00Z";
         v.heldBack = 3;
         // That is 7259 seconds, almost a minute over two hours; the text gives whole hours, "2
         // h".
         v.heldBackSeconds = 2 * 3600 + 59;
         v.link = "The link to the server may not be encrypted (sslmode=prefer)";
       }),
       "2026-12-14T12:00:00Z",
       "Every event of this PC is on the team's server\nLast sync: 11:58\n"
       "3 events held back by a transaction open on the server for 2 h\n"
       "The link to the server may not be encrypted (sslmode=prefer)",
       false},
  };
  for (const Case& c : cases) {
    // All cases share the checks below, so the name tells which one failed.
    SCOPED_TRACE(c.name);
    const SyncLook look = LookOfSync(c.view, At(c.now), c.zone);
    EXPECT_EQ(look.tooltip, c.tooltip);
    EXPECT_EQ(look.amber, c.amber);
  }
}

}  // namespace
}  // namespace dialset::test
