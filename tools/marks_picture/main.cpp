// Draws the window after a READ of the unit on COM1 (dialsim, started by
// tools/screenshot.sh in the working folder) and three changes in the Green
// Area, so that the picture shows three fields marked as different from the
// unit. Usage: marks_picture OUT.png
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/command_wiring.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/dates.h"
#include "model/field_table.h"
#include "model/numeric.h"
#include "window/main_window.h"

namespace {

using namespace dialset;

template <typename T>
T* Control(QWidget& window, FieldId id) {
  return window.findChild<T*>(QString::fromStdString(FieldOf(id).greenControl));
}

// Copy & Paste leaves the Green date lists at today; the picture's only
// differences are the three changes, so the lists take the unit's date.
void MatchGreenDate(MainWindow& window) {
  const UnitConfiguration unit = window.ReadArea(Area::Yellow);
  const int year = unit.YearText == "Year"
                       ? 0
                       : static_cast<int>(std::nearbyint(NumericValue(unit.YearText) - 2002));
  const int month = MonthIndexOfText(unit.MonthText);
  const int date = unit.DateText == "Date" ? 0 : static_cast<int>(NumericValue(unit.DateText));
  Control<QComboBox>(window, UnitField(UnitMember::YearIndex))->setCurrentIndex(year);
  Control<QComboBox>(window, UnitField(UnitMember::MonthIndex))->setCurrentIndex(month);
  Control<QComboBox>(window, UnitField(UnitMember::DateIndex))->setCurrentIndex(date);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: marks_picture OUT.png\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::filesystem::path folder = std::filesystem::current_path();

  QtHost host;
  QtSerialLink link(folder);
  DeviceState device;
  // Every question is answered Yes, every message goes to the terminal.
  const auto answer = [](const MessageText& m) {
    std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.prompt.c_str());
    return true;
  };
  MainWindow window({host, link, device, folder, {}, [] { QCoreApplication::exit(1); }, answer});
  WireCommands(window, link, host, device, folder);
  if (QScreen* screen = window.screen()) window.resize(screen->availableGeometry().size());
  window.showMaximized();

  QTimer::singleShot(300, &app, [&] {
    window.findChild<QPushButton*>(QStringLiteral("CmdReadDevice"))->click();
    window.findChild<QPushButton*>(QStringLiteral("CmdSendYellow2Green"))->click();
    MatchGreenDate(window);
    Control<QLineEdit>(window, SourceField(CallSource::CallButt, SourceMember::PhNr1))
        ->setText(QStringLiteral("5550123"));
    Control<QLineEdit>(window, SourceField(CallSource::BedButt, SourceMember::Delay))
        ->setText(QStringLiteral("3"));
    Control<QPushButton>(window, SourceField(CallSource::Pendant, SourceMember::Light))->click();
    QTimer::singleShot(500, &app, [&] {
      const bool saved = window.grab().save(out);
      std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", qPrintable(out));
      app.exit(saved ? 0 : 1);
    });
  });
  return app.exec();
}
