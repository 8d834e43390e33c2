// The yardstick of bench/startup_bench: a bare Qt Widgets window with as many
// controls of the same kinds as dialset's window, placed by hand on a
// scrolled work area and shown maximised, with nothing behind them. With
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
#include <cstdio>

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

constexpr int kWidth = 1056;
constexpr int kHeight = 824;

// Places controls left to right in rows across the work area.
class Cursor {
 public:
  explicit Cursor(QWidget& area) : area_(area) {}
  template <typename W>
  W* Place(W* widget, int width, int height) {
    if (x_ + width > kWidth) {
      x_ = 4;
      y_ += row_ + 4;
      row_ = 0;
    }
    widget->setParent(&area_);
    widget->setGeometry(x_, y_, width, height);
    x_ += width + 4;
    row_ = std::max(row_, height);
    return widget;
  }

 private:
  QWidget& area_;
  int x_ = 4;
  int y_ = 4;
  int row_ = 0;
};

// Prints the moment after the window's first paint event, as dialset's own
// probe does, and leaves.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QApplication& app) : app_(app) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, &app_, [this] {
        using namespace std::chrono;
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        std::printf("first-paint %.6f cpu %.6f\n",
                    duration<double>(steady_clock::now().time_since_epoch()).count(),
                    seconds(used.ru_utime) + seconds(used.ru_stime));
        std::fflush(stdout);
        app_.exit(0);
      });
    }
    return false;
  }

 private:
  QApplication& app_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare window"));

  auto* area = new QWidget;
  area->setMinimumSize(kWidth, kHeight);
  Cursor cursor(*area);
  for (int i = 0; i < kLabels; ++i)
    cursor.Place(new QLabel(QStringLiteral("Label %1").arg(i)), 80, 22);
  for (int i = 0; i < kLineEdits; ++i)
    cursor.Place(new QLineEdit(QStringLiteral("%1").arg(i)), 60, 22);
  for (int i = 0; i < kButtons; ++i)
    cursor.Place(new QPushButton(QStringLiteral("Button %1").arg(i)), 80, 28);
  for (int items : kListItems) {
    auto* list = cursor.Place(new QComboBox, 100, 22);
    for (int i = 0; i < items; ++i) list->addItem(QStringLiteral("Item %1").arg(i));
  }
  cursor.Place(new QPlainTextEdit(QStringLiteral("Text")), 140, 22);
  for (int i = 0; i < kFrames; ++i) cursor.Place(new QFrame, 200, 80)->setFrameShape(QFrame::Box);
  for (int i = 0; i < kPlainWidgets; ++i) cursor.Place(new QWidget, 12, 12);

  auto* scroller = new QScrollArea;
  scroller->setWidget(area);
  scroller->setWidgetResizable(true);
  window.setCentralWidget(scroller);
  if (QScreen* screen = window.screen()) window.resize(screen->availableGeometry().size());
  window.showMaximized();

  FirstPaintProbe probe(app);
  if (!qEnvironmentVariableIsEmpty("DIALSET_FIRST_PAINT_PROBE")) app.installEventFilter(&probe);
  return app.exec();
}
