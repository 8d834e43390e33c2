// The whole program as a technician meets it: the real window (offscreen),
// the real serial link over a pseudo-terminal, dialsim as the unit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "app/command_wiring.h"
#include "device_state_file.h"
#include "history/history_store.h"
#include "historywindow/history_window.h"
#include "link/port_file.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/parameter_list.h"
#include "pty_support.h"
#include "support/dialsim_process.h"
#include "window/main_window.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Drives the window's controls by object name and compares what it shows with the records dialsim
// keeps in its state file. The fixture prepares a working folder with a port file and starts
// dialsim there; a ProgramRun then builds a window over that folder and wires its commands. Shown
// texts are gathered twice, by the window's message callback and by a follower of the command
// events, so one account can be checked against the other. The folder and the unit outlive a run,
// which lets a second window meet what the first one stored.
struct Shown {
  std::string prompt;
  std::string title;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints readable
// texts. The title comes first here, although the struct holds the prompt first.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << '"' << s.title << "\" | \"" << s.prompt << '"';
}

// What one device command told through its events, and nothing else.
struct Heard {
  // Only a placeholder: the Started event that creates the entry sets the real kind at once.
  DeviceCommandKind command = DeviceCommandKind::Read;
  std::vector<Shown> shown;  // messages and questions, in order
  std::vector<std::string> received;
  std::vector<std::string> sent;
  int sentCount = 0;
  std::string unitVersion;
  std::string lastStatus;
  // Stays empty until an Ended event comes, so a command that never ended equals no expected
  // outcome.
  std::optional<DeviceOutcome> outcome;
};

// Follows the device commands from outside the window, by their events alone.
class EventsOnly : public CommandListener {
 public:
  // One entry per Started event, in the order the commands began.
  std::vector<Heard> commands;

  void OnCommandEvent(const CommandEvent& event) override {
    namespace e = command_event;
    // emplace_back returns the new entry, so the kind is set on it directly; the events that
    // follow fill the same entry.
    if (const auto* started = std::get_if<e::Started>(&event)) {
      commands.emplace_back().command = started->command;
      return;
    }
    // back() on an empty vector is undefined, so a stray event is reported as a test failure and
    // dropped.
    if (commands.empty()) {
      ADD_FAILURE() << "an event before any command started";
      return;
    }
    // Events are credited to the command started last. This holds as long as one command ends
    // before the next begins.
    Heard& now = commands.back();
    if (const auto* message = std::get_if<e::Message>(&event)) {
      now.shown.push_back({message->prompt, message->title});
    } else if (const auto* question = std::get_if<e::Question>(&event)) {
      now.shown.push_back({question->prompt, question->title});
    } else if (const auto* received = std::get_if<e::RecordsReceived>(&event)) {
      // Assigned, not appended: if a command reports records twice, the last report stands.
      now.received = received->records;
    } else if (const auto* sent = std::get_if<e::RecordsSent>(&event)) {
      now.sent = sent->records;
      now.sentCount = sent->count;
    } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
      now.unitVersion = version->text;
    } else if (const auto* status = std::get_if<e::Status>(&event)) {
      now.lastStatus = status->text;
    } else if (const auto* ended = std::get_if<e::Ended>(&event)) {
      now.outcome = ended->outcome;
    }
  }
};

// One run of the program: a window with its own host, link, state and
// history, in the shared working folder. Questions are answered Yes; a
// follower hears every device command's events.
struct ProgramRun {
  explicit ProgramRun(const fs::path& folder)
      : link(folder),
        history(folder),
        window({host, link, state, folder,
                [] {
                  // A fixed day, so nothing the window derives from the date changes from one test
                  // run to the next.
                  return CalendarDate{2019, 3, 4};
                },
                [this] { ended = true; },
                [this](const MessageText& m) {
                  // Questions and plain messages both come through here, in order. The true
                  // answers a question with Yes, without which a STORE would not go ahead.
                  shown.push_back({m.prompt, m.title});
                  return true;
                }}) {
    WireCommands(window, link, host, state, folder, &history, {&follower});
    window.show();
  }

  // Reports a wrong name or type with the name looked for. EXPECT is used because ASSERT needs a
  // function returning void; the null still goes back to the caller.
  template <typename T>
  T* Control(const char* name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Members are built in this order and destroyed in reverse. The window is made from the host,
  // link and state, and its callbacks write to shown and ended, so it must stay last.
  QtHost host;
  QtSerialLink link;
  HistoryStore history;
  DeviceState state;
  std::vector<Shown> shown;
  bool ended = false;
  EventsOnly follower;
  MainWindow window;
};

class StoreEndToEndTest : public ::testing::Test {
 protected:
  // A skip here leaves dialsim_ null, and TearDown still runs, which is why it checks the pointer.
  void SetUp() override {
    if (!PseudoTerminalsWork()) GTEST_SKIP() << "this system offers no pseudo-terminals";
    // The process number keeps test programs running side by side apart; the removal below clears
    // what an earlier process with the same number may have left.
    folder_ = fs::temp_directory_path() / ("dialset_e2e_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Must be written before a ProgramRun is made: the window's port box is preset from it.
    ASSERT_TRUE(WritePortFile(folder_, 1));
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    std::string error;
    // A roomy pause between records: the test machine may be busy.
    ASSERT_TRUE(dialsim_->Start({"--gap", "150"}, error)) << error;
  }

  void TearDown() override {
    if (dialsim_) {
      // The unit is stopped before its working folder is removed, and a failed stop fails the
      // test.
      EXPECT_TRUE(dialsim_->Stop());
    }
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::unique_ptr<DialsimProcess> dialsim_;
};

TEST_F(StoreEndToEndTest, StoredValuesReachTheUnitAndAreProvedByReadingBack) {
  // Held by pointer so that this run can be ended in the middle of the test, before the second one
  // opens the same port.
  auto first = std::make_unique<ProgramRun>(folder_);
  ASSERT_EQ(first->Control<QComboBox>("ComboCOMPORT")->currentIndex(), 1) << "preset from CommPort";

  // Typed through the editors, as a technician would.
  QTest::keyClicks(first->Control<QLineEdit>("TxtRedButtNewPhNr1"), "0044123456");
  QTest::keyClicks(first->Control<QLineEdit>("TxtRF1ButtNewPhNr1"), "*99#");
  QTest::keyClicks(first->Control<QLineEdit>("TxtNewFacilityName"), "StMary,North");
  QTest::keyClicks(first->Control<QLineEdit>("TxtNewRoomNr"), "204");
  QTest::keyClicks(first->Control<QLineEdit>("TxtNewSerialNr"), "SN-0042");
  first->Control<QPushButton>("CmdBedButtNewLight")->click();      // W
  first->Control<QPushButton>("CmdCodeBlueButtNewPrio")->click();  // 6 -> 1
  // Taken before the STORE, so the expected records come from what the editors held when the
  // button was pressed.
  const UnitConfiguration green = first->window.ReadArea(Area::Green);
  // The editor named for the red button fills the CallButt source. A fatal check, since the rest
  // means little if the typing did not arrive.
  ASSERT_EQ(green.Source(CallSource::CallButt).PhNr1, "0044123456");

  // click() returns only when the command has ended, so the checks below need no waiting.
  first->Control<QPushButton>("CmdStoreNextValues")->click();

  // The whole list is compared, so an extra message fails as well. The texts must match to the
  // letter, blanks and spelling included.
  EXPECT_EQ(first->shown,
            (std::vector<Shown>{
                {"  STORE in DEVICE !  Device Soft Version Is Correct !  ", "Store into Device"},
                {"  VERIFY SUCEEDED !  ", "Verify"}}));
  ParameterList packed;
  PackParameterList(green, packed);
  const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
  ASSERT_TRUE(held.has_value());
  // The list counts from 1 and the held records from 0: record 1 is (*held)[0].
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ((*held)[n - 1], packed[n]) << "record " << n;
  const UnitConfiguration yellow = first->window.ReadArea(Area::Yellow);
  // The Yellow Area is filled by unpacking records, so it is compared with the unpacked list and
  // not with the Green Area itself.
  EXPECT_EQ(yellow, UnpackToYellowArea(packed));
  EXPECT_FALSE(first->link.IsOpen());
  EXPECT_TRUE(first->Control<QPushButton>("CmdReadDevice")->isEnabled());
  // Link and DeviceState go with the run, so the next window cannot take its values from them.
  first.reset();

  // A window started afresh reads the same unit and shows the same values.
  ProgramRun second(folder_);
  second.Control<QPushButton>("CmdReadDevice")->click();
  // Unlike a STORE, a READ that goes well asks nothing and shows no message.
  EXPECT_TRUE(second.shown.empty());
  EXPECT_EQ(second.window.ReadArea(Area::Yellow), yellow);
  EXPECT_EQ(second.window.DeviceSoftVersion(), "Version 24.2");
  EXPECT_FALSE(second.link.IsOpen());
}

// Whatever follows the commands from outside (a ward plan, a team's sync)
// learns from the events alone what the window showed and what the unit holds.
TEST_F(StoreEndToEndTest, AFollowerOfTheEventsLearnsWhatTheWindowShowed) {
  ProgramRun run(folder_);
  QTest::keyClicks(run.Control<QLineEdit>("TxtNewRoomNr"), "311");
  QTest::keyClicks(run.Control<QLineEdit>("TxtNewSerialNr"), "SN-7");
  run.Control<QPushButton>("CmdStoreNextValues")->click();
  run.Control<QPushButton>("CmdReadDevice")->click();

  const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
  ASSERT_TRUE(held.has_value());
  const std::vector<std::string> unitHolds(held->begin(), held->end());
  // A reference into the follower's vector: starting another command could move the entries, so
  // both commands are run before it is taken.
  const std::vector<Heard>& heard = run.follower.commands;
  ASSERT_EQ(heard.size(), 2u);
  const Heard& store = heard[0];
  const Heard& read = heard[1];
  EXPECT_EQ(store.command, DeviceCommandKind::Store);
  EXPECT_EQ(store.outcome, DeviceOutcome::Done);
  EXPECT_EQ(store.sent, unitHolds) << "the records the unit received";
  EXPECT_EQ(store.sentCount, kRecordCount);
  EXPECT_EQ(store.received, unitHolds) << "the read-back";
  EXPECT_EQ(read.command, DeviceCommandKind::Read);
  EXPECT_EQ(read.outcome, DeviceOutcome::Done);
  EXPECT_EQ(read.received, unitHolds);
  EXPECT_TRUE(read.sent.empty());

  // Every message and question the window showed, in its order, and no other.
  std::vector<Shown> heardShown = store.shown;
  // Read's texts go behind Store's, as the window's single list runs on across both commands.
  heardShown.insert(heardShown.end(), read.shown.begin(), read.shown.end());
  EXPECT_EQ(heardShown, run.shown);
  ASSERT_FALSE(store.shown.empty());
  EXPECT_EQ(store.shown.back().prompt, "  VERIFY SUCEEDED !  ");
  // The version box and the status line say what the events said.
  EXPECT_EQ(read.unitVersion, run.window.DeviceSoftVersion());
  EXPECT_EQ(store.unitVersion, read.unitVersion);
  // The label still carries the READ's last status because no command ran after it.
  EXPECT_EQ(QString::fromStdString(read.lastStatus), run.Control<QLabel>("LabelStatus")->text());
  ParameterList list;
  // Moves the records from places 0 to kRecordCount - 1 to the list's 1 to kRecordCount.
  for (int n = 1; n <= kRecordCount; ++n) list[n] = read.received[n - 1];
  EXPECT_EQ(UnpackToYellowArea(list), run.window.ReadArea(Area::Yellow));
}

TEST_F(StoreEndToEndTest, TheHistoryKeepsWhatTheUnitReceivedAndLoadsAReadAsCopyAndPasteWould) {
  ProgramRun run(folder_);
  QTest::keyClicks(run.Control<QLineEdit>("TxtNewFacilityName"), "StMary");
  QTest::keyClicks(run.Control<QLineEdit>("TxtNewRoomNr"), "117");
  QTest::keyClicks(run.Control<QLineEdit>("TxtRedButtNewPhNr2"), "5550199");
  run.Control<QPushButton>("CmdRF1ButtNewLight")->click();
  run.Control<QPushButton>("CmdStoreNextValues")->click();
  // Fatal, because the next line reads shown[1].
  ASSERT_EQ(run.shown.size(), 2u);
  ASSERT_EQ(run.shown[1].prompt, "  VERIFY SUCEEDED !  ");

  const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
  ASSERT_TRUE(held.has_value());
  const std::vector<std::string> unitHolds(held->begin(), held->end());
  auto events = run.history.Events();
  ASSERT_EQ(events.size(), 1u) << run.history.Problem();
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Store);
  // The history has its own outcome type: a STORE that ended Done and passed Verify is kept as
  // Verified.
  EXPECT_EQ(events[0].event.outcome, EventOutcome::Verified);
  EXPECT_EQ(events[0].event.sent, unitHolds) << "exactly the records the unit received";
  EXPECT_EQ(events[0].event.sentCount, kRecordCount);
  EXPECT_EQ(events[0].event.received, unitHolds) << "the read-back";
  EXPECT_EQ(events[0].room, "117");

  run.Control<QPushButton>("CmdReadDevice")->click();
  // Events come newest first, so the READ is now at index 0 and the STORE has moved to 1.
  events = run.history.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Read);
  EXPECT_EQ(events[0].event.received, unitHolds);

  // The Green Area moves on; what Copy & Paste of that READ would give is
  // what loading its event must give.
  run.Control<QPushButton>("Com_Cancel")->click();
  QTest::keyClicks(run.Control<QLineEdit>("TxtNewRoomNr"), "9");
  const UnitConfiguration moved = run.window.ReadArea(Area::Green);
  run.Control<QPushButton>("CmdSendYellow2Green")->click();
  const UnitConfiguration pasted = run.window.ReadArea(Area::Green);
  // If pasting changed nothing, the later comparison would pass even when loading did nothing.
  ASSERT_NE(pasted, moved);
  // Puts the edited values back, so that only the load from the history can bring the pasted ones.
  run.window.WriteArea(Area::Green, moved);

  run.Control<QPushButton>("CmdHistory")->click();
  auto* history = run.window.findChild<HistoryWindow*>();
  ASSERT_NE(history, nullptr) << "History… opens the history window";
  auto* list = history->findChild<QTableWidget*>("TableHistoryEvents");
  ASSERT_NE(list, nullptr);
  // Row 0 is the newest event, the READ. It has to be selected before the load button is pressed.
  list->selectRow(0);
  history->findChild<QPushButton*>("CmdHistoryLoad")->click();
  EXPECT_EQ(run.window.ReadArea(Area::Green), pasted);
  // Loading asks first; the run's callback records the question and answers Yes.
  EXPECT_EQ(run.shown.back().title, "Load into Green Area");
  history->close();
}

TEST_F(StoreEndToEndTest, TheHistoryButtonWarnsAndOpensNothingWhileACommandRuns) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;  // the history file's place before the run
    const char* tooltipSays;
  };
  const Case cases[] = {
      {"a folder where the file should be",
       [](const fs::path& file) { fs::create_directory(file); }, "history"},
      {"a damaged file",
       [](const fs::path& file) {
         std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
       },
       ".damaged-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder_ / HistoryStore::kFileName;
    // The case before leaves its own file or folder here, and remove_all takes away either.
    fs::remove_all(file);
    c.spoil(file);
    // Made after the spoiling, so the history meets the bad file from its start.
    ProgramRun run(folder_);
    auto* button = run.Control<QPushButton>("CmdHistory");
    // No command has run yet, and the trouble is shown only after one has.
    EXPECT_FALSE(button->property("warning").toBool());

    // Pressed while READ waits for the unit: it stays live, but opens nothing.
    bool openedDuringRead = true;
    // A timer of 0 ms fires when events are next processed, which is while the READ below waits
    // for the unit. The flag starts as true, so a timer that never fired would fail the test too.
    QTimer::singleShot(0, &run.window, [&] {
      EXPECT_TRUE(button->isEnabled());
      button->click();
      openedDuringRead = run.window.findChild<HistoryWindow*>() != nullptr;
    });
    run.Control<QPushButton>("CmdReadDevice")->click();
    EXPECT_FALSE(openedDuringRead);
    EXPECT_TRUE(run.shown.empty()) << "the READ ended as it would without a history";
    EXPECT_EQ(run.window.DeviceSoftVersion(), "Version 24.2") << "the READ went through";

    // The READ's end brought the history into use, and its problem now shows on the button.
    EXPECT_TRUE(button->property("warning").toBool());
    EXPECT_TRUE(button->toolTip().contains(QString::fromStdString(run.history.Problem())))
        << button->toolTip().toStdString();
    EXPECT_TRUE(button->toolTip().contains(QString::fromLatin1(c.tooltipSays)))
        << button->toolTip().toStdString();
    // The same press that opened nothing during the READ, so the running command alone made the
    // difference.
    button->click();
    EXPECT_NE(run.window.findChild<HistoryWindow*>(), nullptr) << "opens once the READ has ended";
  }
}

}  // namespace
}  // namespace dialset::test
