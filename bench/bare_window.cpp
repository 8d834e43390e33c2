// The yardstick of bench/startup_bench: a bare Qt Widgets window with as many
// controls of the same kinds as dialset's window, placed by hand in a grid
// over a scrolled work area that fills the maximised window, with nothing
// behind them. With
// DIALSET_FIRST_PAINT_PROBE set it prints its first paint as dialset does
// ("first-paint SECONDS cpu SECONDS") and leaves; without it, it stays open.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/first_paint_probe.h"

namespace {

// dialset's window, counted by kind: every control it places on its work
// area and its indicator band (not the parts Qt builds inside them).
constexpr int kLabels = 52;
constexpr int kLineEdits = 73;
constexpr int kButtons = 90;
constexpr int kFrames = 2;
constexpr int kPlainWidgets = 22;  // the band, shapes, squares and pictures
// Its lists and how many items each holds.
constexpr int kListItems[] = {25, 13, 13, 19, 13, 32};

constexpr int kControls =
    kLabels + kLineEdits + kButtons + kFrames + kPlainWidgets + std::size(kListItems) + 1;

// Places controls left to right in rows of a grid that covers the work area,
// as dialset's controls cover its window at the zoom that fits it: every
// control is on the screen and painted.
class Cursor {
 public:
  Cursor(QWidget& area, QSize size) : area_(area) {
    columns_ = static_cast<int>(
        std::ceil(std::sqrt(kControls * size.width() / static_cast<double>(size.height()))));
    const int rows = (kControls + columns_ - 1) / columns_;
    cell_ = QSize(size.width() / columns_, size.height() / rows);
  }
  template <typename W>
  W* Place(W* widget) {
    widget->setParent(&area_);
    widget->setGeometry((placed_ % columns_) * cell_.width() + 2,
                        (placed_ / columns_) * cell_.height() + 2, cell_.width() - 4,
                        cell_.height() - 4);
    ++placed_;
    return widget;
  }

 private:
  QWidget& area_;
  int columns_ = 1;
  QSize cell_;
  int placed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare window"));

  // The size the maximised window will have, as dialset's work area takes it.
  QScreen* screen = window.screen();
  const QSize size = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  auto* area = new QWidget;
  Cursor cursor(*area, size);
  for (int i = 0; i < kLabels; ++i) cursor.Place(new QLabel(QStringLiteral("Label %1").arg(i)));
  for (int i = 0; i < kLineEdits; ++i) cursor.Place(new QLineEdit(QStringLiteral("%1").arg(i)));
  for (int i = 0; i < kButtons; ++i)
    cursor.Place(new QPushButton(QStringLiteral("Button %1").arg(i)));
  for (int items : kListItems) {
    auto* list = cursor.Place(new QComboBox);
    for (int i = 0; i < items; ++i) list->addItem(QStringLiteral("Item %1").arg(i));
  }
  cursor.Place(new QPlainTextEdit(QStringLiteral("Text")));
  for (int i = 0; i < kFrames; ++i) cursor.Place(new QFrame)->setFrameShape(QFrame::Box);
  for (int i = 0; i < kPlainWidgets; ++i) cursor.Place(new QWidget);

  auto* scroller = new QScrollArea;
  scroller->setWidget(area);
  scroller->setWidgetResizable(true);
  window.setCentralWidget(scroller);
  window.resize(size);
  window.showMaximized();

  dialset::FirstPaintProbe probe(app);
  if (!qEnvironmentVariableIsEmpty("DIALSET_FIRST_PAINT_PROBE")) app.installEventFilter(&probe);
  return app.exec();
}
