// What assistive tools receive over the accessibility bus (AT-SPI) on a real
// X display, read by a separate program as a screen reader reads it, while
// the window runs a READ of dialsim: the status line's texts, a caption's
// value, the yellow hand's swing and the hidden green hand.
#include <QAccessible>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <set>

#include "window/pictures.h"
#include "xcb_program.h"

namespace dialset::test {
namespace {

class XcbAccessibilityTest : public XcbProgramTest {};

// Waits, with the window's events running, until the reader has printed a
// whole line or ended.
QString ReadLine(QProcess& reader, int seconds) {
  QString line;
  (void)QTest::qWaitFor(
      [&] {
        if (reader.canReadLine()) {
          line = QString::fromUtf8(reader.readLine()).trimmed();
          return true;
        }
        return reader.state() == QProcess::NotRunning;
      },
      seconds * 1000);
  return line;
}

// Where the hand is drawn on the screen when it stands at this place.
int ScreenLeftOf(HandPicture& hand, int leftTwips) {
  const int was = hand.LeftTwips();
  hand.SetLeftTwips(leftTwips);
  const int left = hand.mapToGlobal(hand.HandRect().topLeft()).x();
  hand.SetLeftTwips(was);
  return left;
}

TEST_F(XcbAccessibilityTest, TheBridgeIsOnAndEveryNewTextOfTheTwoLinesIsAnnounced) {
  ASSERT_TRUE(QAccessible::isActive()) << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a session bus";
  StartUnit({});
  XcbProgram run(folder);
  run.ShowActive();
  auto* status = run.Control<QLabel>("LabelStatus");
  auto* differences = run.Control<QLabel>("LabelDifferences");

  static std::vector<std::pair<QObject*, QAccessible::Event>> events;
  auto announcedFor = [&](QObject* line) {
    int announced = 0;
    for (const auto& [object, type] : events)
      if (object == line && (type == QAccessible::NameChanged || type == QAccessible::ValueChanged))
        ++announced;
    events.clear();
    return announced;
  };
  events.clear();
  QAccessible::installUpdateHandler(
      [](QAccessibleEvent* event) { events.emplace_back(event->object(), event->type()); });
  run.window.SetStatus("Trying to Connect! ");
  EXPECT_GE(announcedFor(status), 1);
  run.window.SetStatus("Uploading Parameter Nr = 21");
  EXPECT_GE(announcedFor(status), 1);
  run.window.SetStatus("");
  EXPECT_GE(announcedFor(status), 1) << "emptied";
  run.window.WriteArea(Area::Yellow, run.window.ReadArea(Area::Green));  // a read to compare with
  EXPECT_GE(announcedFor(differences), 1);
  run.Control<QPushButton>("CmdRedButtNewRedial1")->click();
  EXPECT_GE(announcedFor(differences), 1);
  run.Control<QPushButton>("CommClearYellowArea")->click();  // the question is answered Yes
  EXPECT_EQ(differences->text(), "");
  EXPECT_GE(announcedFor(differences), 1) << "emptied";
  QAccessible::installUpdateHandler(nullptr);
}

TEST_F(XcbAccessibilityTest, AScreenReaderHearsTheStatusCaptionsAndIndicatorsDuringARead) {
  StartUnit({});
  XcbProgram run(folder);
  run.ShowActive();
  run.Control<QPushButton>("CmdRedButtNewRedial1")->click();  // "Y" becomes "N"
  auto* yellowHand = run.Control<HandPicture>("ImgYellowHand");
  const int homeLeft = ScreenLeftOf(*yellowHand, yellowHand->LeftTwips());
  const int swungLeft = ScreenLeftOf(*yellowHand, yellowHand->LeftTwips() + 120);
  ASSERT_GT(swungLeft, homeLeft);

  QProcess reader;
  reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  reader.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral(ACCESSIBILITY_READER), QString::number(QCoreApplication::applicationPid())});
  ASSERT_TRUE(reader.waitForStarted(10000)) << reader.errorString().toStdString();
  const QString ready = ReadLine(reader, 90);
  if (ready != "ready") {
    reader.kill();
    reader.waitForFinished(5000);
    FAIL() << "the reader found no window: " << ready.toStdString();
  }

  // The unit is busy for 2 s: the yellow hand swings meanwhile.
  HoldUnit(2000);
  run.MouseClick(*run.Control("CmdReadDevice"));

  const QString result = ReadLine(reader, 90);
  if (!reader.waitForFinished(10000)) {
    reader.kill();
    reader.waitForFinished(5000);
  }
  ASSERT_TRUE(run.shown.empty()) << run.shown.front();
  ASSERT_EQ(run.window.DeviceSoftVersion(), "Version 24.2") << "the READ went to its end";
  const QJsonObject seen = QJsonDocument::fromJson(result.toUtf8()).object();
  ASSERT_FALSE(seen.isEmpty()) << result.toStdString();
  ASSERT_FALSE(seen.contains("error")) << result.toStdString();

  // The status line: heard by its texts, told apart by its description.
  std::vector<std::string> statuses;
  for (const auto& s : seen["statuses"].toArray()) statuses.push_back(s.toString().toStdString());
  const std::set<std::string> readTexts{"Trying to Connect (Device Soft Version Read-Button) !",
                                        "Uploading Device Soft Version  (Read-Button)..",
                                        "UpLoading Device Soft Version    ",
                                        "Device Soft Version OK !  (Read-Button) ",
                                        "Trying to Connect! ",
                                        "Uploading Data.."};
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Trying to Connect (Device Soft Version Read-Button) !");
  // The texts between are heard as the reader's sampling catches them: "Trying
  // to Connect! " may last a single tick when the unit answers at once, and
  // the in-process test hears every text in order.
  bool countedRecords = false;
  for (const auto& s : statuses) {
    const bool counting = s.rfind("Uploading Parameter Nr =", 0) == 0;
    countedRecords = countedRecords || counting;
    EXPECT_TRUE(counting || readTexts.count(s)) << "not a text of READ: \"" << s << '"';
  }
  EXPECT_TRUE(countedRecords) << "the record count was heard";
  EXPECT_EQ(seen["status_description"].toString(), "Status");
  EXPECT_EQ(seen["status_after"].toString(), "");

  // Caption buttons carry their values.
  EXPECT_EQ(seen["green_redial_during"].toString(), "Green Area, CALL Button, Redial 1: N");
  const UnitConfiguration yellow = run.window.ReadArea(Area::Yellow);
  const auto& call = yellow.Source(CallSource::CallButt);
  EXPECT_EQ(
      seen["yellow_redial_after"].toString().toStdString(),
      "Yellow Area, CALL Button, Redial 1: " + (call.Redial1.empty() ? "none" : call.Redial1));
  EXPECT_TRUE(seen["yellow_light_after"].toString().startsWith("Yellow Area, CALL Button, Light: "))
      << seen["yellow_light_after"].toString().toStdString();

  // The yellow hand swings between its two places; the green hand, which a
  // READ hides, is not visible until the READ has ended.
  std::set<int> lefts;
  for (const auto& left : seen["yellow_hand_lefts"].toArray()) lefts.insert(left.toInt());
  EXPECT_EQ(lefts, (std::set<int>{homeLeft, swungLeft}));
  EXPECT_EQ(seen["green_hand_shown_during"].toArray(), QJsonArray{false});
  EXPECT_TRUE(seen["green_hand_shown_after"].toBool());
  EXPECT_EQ(seen["yellow_hand_role"].toString(), "image");
}

}  // namespace
}  // namespace dialset::test
