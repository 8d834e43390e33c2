// The start's wiring: what the window's first picture does not wait for is
// built later, and still there whenever it is first needed: the ward plan's
// panel, built by the program's step after the first paint, by "Plan…", or
// by a device command started before either, which it then follows. A window
// made for the size it is shown at is the window zoomed when shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_wiring.h"
#include "history/history_store.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "planwindow/plan_panel.h"
#include "seams/device_state.h"
#include "window/main_window.h"
#include "window/twips.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;

fs::path NewFolder() {
  std::string pattern = (fs::temp_directory_path() / "dialset_start_wiring_XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return made ? fs::path(made) : fs::path();
}

// The window and its commands as the program wires them, in a folder of its
// own; every message is recorded and answered Yes. `during` runs at each
// message, while the command that shows it is still running.
struct Wired {
  explicit Wired(const fs::path& at)
      : folder(at),
        link(folder),
        history(folder),
        window({host, link, state, folder,
                [] {
                  return CalendarDate{2026, 12, 14};
                },
                [] {},
                [this](const MessageText& m) {
                  shown.push_back(m.prompt);
                  if (during) during();
                  return true;
                }}) {
    buildRest = WireCommands(window, link, host, state, folder, &history);
  }
  ~Wired() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  QList<PlanPanel*> Panels() { return window.findChildren<PlanPanel*>(); }
  void Click(const char* name) { window.findChild<QPushButton*>(name)->click(); }
  QString PlanName(PlanPanel& panel) { return panel.findChild<QLabel*>("LabelPlanName")->text(); }

  fs::path folder;
  QtHost host;
  QtSerialLink link;
  HistoryStore history;
  DeviceState state;
  std::vector<std::string> shown;
  std::function<void()> during;
  MainWindow window;
  std::function<void()> buildRest;
};

TEST(StartWiring, ThePlanPanelIsBuiltOnceWhenFirstNeeded) {
  struct Case {
    const char* need;
    std::function<void(Wired&)> act;
    bool shown;
  };
  const Case cases[] = {
      {"the step after the first paint", [](Wired& w) { w.buildRest(); }, false},
      {"Plan…", [](Wired& w) { w.Click("CmdPlan"); }, true},
      // No port is chosen: READ ends at once with its message.
      {"READ", [](Wired& w) { w.Click("CmdReadDevice"); }, false},
  };
  for (const Case& c : cases) {
    Wired w(NewFolder());
    EXPECT_TRUE(w.Panels().empty()) << c.need << ": built before it is needed";
    c.act(w);
    ASSERT_EQ(w.Panels().size(), 1) << c.need;
    EXPECT_EQ(w.Panels().front()->isVisible(), c.shown) << c.need;
    // Whatever needs it next finds the same panel.
    w.buildRest();
    w.Click("CmdPlan");
    ASSERT_EQ(w.Panels().size(), 1) << c.need;
    EXPECT_TRUE(w.Panels().front()->isVisible()) << c.need;
  }
}

TEST(StartWiring, APanelBuiltByACommandFollowsThatCommand) {
  Wired w(NewFolder());
  // While READ runs the panel knows it: a plan is not opened meanwhile, and
  // the panel's name line stays as it was.
  bool asked = false;
  QString nameDuring;
  w.during = [&] {
    if (asked) return;
    asked = true;
    const auto panels = w.Panels();
    ASSERT_EQ(panels.size(), 1) << "READ started without the plan's panel";
    EXPECT_FALSE(panels.front()->OpenPlan(w.folder / "ward.csv", "palette_1"));
    nameDuring = w.PlanName(*panels.front());
  };
  w.Click("CmdReadDevice");
  ASSERT_TRUE(asked) << "READ showed no message";
  EXPECT_EQ(w.shown.front(), "  Select COM PORT !    ");
  EXPECT_FALSE(nameDuring.contains(QStringLiteral("ward.csv"))) << nameDuring.toStdString();

  // Once READ has ended, the same request is taken up: the name line names
  // the plan (which is missing here, so it cannot start).
  w.during = {};
  PlanPanel& panel = *w.Panels().front();
  EXPECT_FALSE(panel.OpenPlan(w.folder / "ward.csv", "palette_1"));
  EXPECT_TRUE(w.PlanName(panel).contains(QStringLiteral("ward.csv")))
      << w.PlanName(panel).toStdString();
}

// Each control placed on the work area: its name, where it stands, its type.
struct Placed {
  std::string name;
  QRect geometry;
  double points;
  bool bold;
};

std::vector<Placed> PlacedControls(MainWindow& window) {
  std::vector<Placed> placed;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->property(kTwipsPlaceProperty).isValid())
      placed.push_back(
          {w->objectName().toStdString(), w->geometry(), w->font().pointSizeF(), w->font().bold()});
  return placed;
}

// The names along the Tab chain from the window, once round.
std::vector<std::string> TabChain(MainWindow& window) {
  std::vector<std::string> names;
  for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
    names.push_back(w->objectName().toStdString());
  return names;
}

TEST(StartWiring, AWindowMadeForTheSizeItIsShownAtIsTheWindowZoomedWhenShown) {
  // Larger than designed, smaller, and too small to read, where the zoom
  // stops and the area is scrolled.
  for (const QSize size : {QSize(1280, 1024), QSize(800, 800), QSize(420, 300)}) {
    const fs::path folder = NewFolder();
    QtHost host;
    QtSerialLink link(folder);
    DeviceState state;
    const auto make = [&](QSize shown) {
      auto window = std::make_unique<MainWindow>(
          WindowDeps{host, link, state, folder,
                     [] {
                       return CalendarDate{2026, 12, 14};
                     },
                     [] {}, [](const MessageText&) { return true; }, nullptr, shown});
      window->resize(size);
      window->show();
      QCoreApplication::processEvents();
      return window;
    };
    const auto zoomedWhenShown = make(QSize());
    const auto madeForIt = make(size);
    const std::vector<Placed> expected = PlacedControls(*zoomedWhenShown);
    const std::vector<Placed> placed = PlacedControls(*madeForIt);
    ASSERT_EQ(placed.size(), expected.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(expected[i].name + " at " + std::to_string(size.width()) + "x" +
                   std::to_string(size.height()));
      EXPECT_EQ(placed[i].name, expected[i].name);
      EXPECT_EQ(placed[i].geometry, expected[i].geometry);
      EXPECT_NEAR(placed[i].points, expected[i].points, 1e-9);
      EXPECT_EQ(placed[i].bold, expected[i].bold);
    }
    EXPECT_EQ(TabChain(*madeForIt), TabChain(*zoomedWhenShown));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

}  // namespace
}  // namespace dialset
