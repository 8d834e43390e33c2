// The history read a page at a time, newest first, with the team's events
// beside this PC's: the window's PC and technician columns, its filter "this
// PC / everyone", and more events as the list asks for them.
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <set>

#include "history_fixture.h"
#include "historywindow/fleet_window.h"
#include "historywindow/history_window.h"
#include "model/technician.h"
#include "sql_connection.h"
#include "window/area_commands.h"

namespace dialset::test {
namespace {

class HistoryPagesTest : public HistoryTest {
 protected:
  // A READ of room `room` at `second` seconds into a fixed day.
  void ReadAt(int second, const std::string& room) {
    UnitConfiguration config = screen.green;
    config.RoomNr = room;
    DeviceEvent event;
    event.command = DeviceCommandKind::Read;
    event.outcome = EventOutcome::Read;
    event.received = Packed(config);
    event.port = 1;
    event.endedAt =
        std::chrono::system_clock::time_point(std::chrono::seconds(1765000000 + second));
    History().Record(event);
  }

  // An event another PC made, as a sync keeps it.
  void TeamEvent(const std::string& uuid, const std::string& pc, const std::string& technician,
                 const std::string& timeUtc) {
    // A READ of the unit Oak, room 9, serial T1, kept as a sync keeps it.
    UnitConfiguration oak = GreenAreaDefaults({2026, 1, 1});
    oak.FacilityName = "Oak";
    oak.RoomNr = "9";
    oak.SerialNr = "T1";
    KeepTeamEvent(uuid, DeviceCommandKind::Read, Packed(oak), timeUtc, timeUtc, "oak", pc,
                  technician);
  }

  std::unique_ptr<HistoryWindow> Open(bool team) {
    auto window = std::make_unique<HistoryWindow>(
        HistoryWindowDeps{History(), screen, PastedGreenArea, {}, team});
    window->show();
    return window;
  }

  static QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
  }
};

// Pages follow one another without a gap or a repeat, also where events
// share a second (they are then in the order they were kept, newest first).
TEST_F(HistoryPagesTest, PagesFollowOneAnotherNewestFirstWithoutGapOrRepeat) {
  for (int i = 0; i < 7; ++i) ReadAt(i < 5 ? 100 : 50 + i, std::to_string(200 + i));
  // Kept last but made first: listed by when it was made.
  ReadAt(10, "199");
  std::vector<std::string> rooms;
  std::optional<PagePlace> after;
  int pages = 0;
  do {
    const EventPage page = History().EventsPage({}, after, 3);
    ASSERT_TRUE(History().LastReadWhole());
    for (const StoredEvent& e : page.events) {
      rooms.push_back(e.room);
      EXPECT_TRUE(e.event.received.empty()) << "a page comes without its records";
    }
    EXPECT_EQ(page.more, page.next.has_value());
    after = page.next;
    ++pages;
  } while (after && pages < 10);
  EXPECT_EQ(rooms,
            (std::vector<std::string>{"204", "203", "202", "201", "200", "206", "205", "199"}));
  EXPECT_EQ(pages, 3);

  // Every event as Events() gives it, in the same order, with its records.
  const auto all = History().Events();
  ASSERT_EQ(all.size(), rooms.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].room, rooms[i]);
    EXPECT_EQ(all[i].event.received.size(), 24u);
  }
  StoredEvent first = History().EventsPage({}, std::nullopt, 1).events.at(0);
  ASSERT_TRUE(History().LoadRecords(first));
  EXPECT_EQ(first.event.received, all[0].event.received);
}

TEST_F(HistoryPagesTest, TheFiltersNarrowEveryPage) {
  Store();
  TeamEvent("9b7e6d4c-1f00-4a00-8000-000000000001", "LAPTOP-OAK", "Zoë Brandt",
            "2030-01-01T00:00:00Z");
  struct Case {
    EventFilter filter;
    std::vector<std::string> rooms;
  };
  for (const Case& c :
       {Case{{}, {"9", "204"}}, Case{{"", "", "", true}, {"204"}},
        Case{{"oak", "", "", false}, {"9"}}, Case{{"oak", "", "", true}, {}},
        Case{{"", "", "sn00", false}, {"204"}}, Case{{"", "2", "", false}, {"204"}}}) {
    SCOPED_TRACE(c.filter.facility + "/" + c.filter.room + "/" + c.filter.serial +
                 (c.filter.madeHereOnly ? " here" : " everyone"));
    std::vector<std::string> rooms;
    for (const StoredEvent& e : History().EventsPage(c.filter, std::nullopt, 10).events)
      rooms.push_back(e.room);
    EXPECT_EQ(rooms, c.rooms);
  }
}

TEST_F(HistoryPagesTest, TheWindowShowsWhoMadeEachEventAndFiltersThisPcOrEveryone) {
  ASSERT_FALSE(KeepTechnicianName(folder, "Jonas Weiß").has_value());
  Store();
  TeamEvent("9b7e6d4c-1f00-4a00-8000-000000000002", "LAPTOP-<i>OAK</i>", "Zoë Brandt",
            "2030-01-01T00:00:00Z");

  // A team's server named: everyone's events first.
  auto window = Open(true);
  auto* list = window->findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"));
  auto* who = window->findChild<QComboBox*>(QStringLiteral("ComboHistoryWho"));
  ASSERT_TRUE(list && who);
  EXPECT_EQ(list->horizontalHeaderItem(6)->text(), "PC");
  EXPECT_EQ(list->horizontalHeaderItem(7)->text(), "Technician");
  EXPECT_EQ(who->currentText(), "everyone");
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(Cell(list, 0, 6), "LAPTOP-<i>OAK</i>") << "a name is shown as its characters";
  EXPECT_EQ(Cell(list, 0, 7), QString::fromUtf8("Zoë Brandt"));
  EXPECT_EQ(Cell(list, 1, 6), QString::fromStdString(PcName()));
  EXPECT_EQ(Cell(list, 1, 7), QString::fromUtf8("Jonas Weiß"));

  // Reached by Tab right after the serial number's filter, and named for a screen reader.
  QWidget* next =
      window->findChild<QWidget*>(QStringLiteral("TxtHistorySerial"))->nextInFocusChain();
  while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  EXPECT_EQ(next, who);
  EXPECT_EQ(who->accessibleName(), "Events of");
  for (const char* name : {"CmdHistoryMore", "CmdHistoryUnits"})
    EXPECT_TRUE(window->findChild<QPushButton*>(QString::fromLatin1(name))->focusPolicy() &
                Qt::TabFocus)
        << name;

  who->setCurrentIndex(who->findText(QStringLiteral("this PC")));
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(Cell(list, 0, 3), "204");

  // Units… opens the fleet's view of the same history.
  window->findChild<QPushButton*>(QStringLiteral("CmdHistoryUnits"))->click();
  auto* units = window->findChild<FleetWindow*>(QStringLiteral("FleetWindow"));
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->Units().units.size(), 2u) << "StMary 204 and the team's Oak 9";

  // No server named: this PC's events, which are all it has.
  window = Open(false);
  who = window->findChild<QComboBox*>(QStringLiteral("ComboHistoryWho"));
  EXPECT_EQ(who->currentText(), "this PC");
}

TEST_F(HistoryPagesTest, TheListShowsAPageAndTakesMoreAsItIsAskedFor) {
  const int count = HistoryWindow::kPageSize * 2 + 17;
  History().InTransaction(
      "write many", std::chrono::seconds(30), [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO events (time_utc, time_local, command, port,"
                           " port_target, unit_version, facility, room, serial, sent_count,"
                           " outcome, outcome_text, messages, uuid, pc) VALUES (?, ?,"
                           " 'READ', 1, '', '', 'Oak', ?, 'S', 0, 'read', '', '', ?, 'PC')"));
        for (int i = 0; i < count; ++i) {
          const QString time = QStringLiteral("2026-01-01T00:%1:%2Z")
                                   .arg(i / 60, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0'));
          insert.addBindValue(time);
          insert.addBindValue(time);
          insert.addBindValue(QString::number(i));
          insert.addBindValue(QStringLiteral("uuid-%1").arg(i));
          if (!insert.exec()) {
            error = insert.lastError().text().toStdString();
            return false;
          }
        }
        return true;
      });
  auto window = Open(false);
  auto* list = window->findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"));
  auto* more = window->findChild<QPushButton*>(QStringLiteral("CmdHistoryMore"));
  ASSERT_TRUE(list && more);
  ASSERT_EQ(list->rowCount(), HistoryWindow::kPageSize);
  EXPECT_EQ(Cell(list, 0, 3), QString::number(count - 1));
  ASSERT_TRUE(more->isEnabled());
  more->click();
  ASSERT_EQ(list->rowCount(), HistoryWindow::kPageSize * 2);
  // Scrolled to its end, the list takes the rest.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  ASSERT_EQ(list->rowCount(), count);
  EXPECT_FALSE(more->isEnabled());
  std::set<QString> rooms;
  for (int r = 0; r < count; ++r) rooms.insert(Cell(list, r, 3));
  EXPECT_EQ(rooms.size(), static_cast<size_t>(count)) << "an event shown twice";
  EXPECT_EQ(Cell(list, count - 1, 3), "0");

  // The last event of the list, chosen, has its records read for the form.
  list->selectRow(count - 1);
  EXPECT_EQ(window->Selected()->room, "0");
}

}  // namespace
}  // namespace dialset::test
