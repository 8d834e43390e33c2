#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/command_wiring.h"
#include "app/first_paint_probe.h"
#include "app/sync_wiring.h"
#include "history/history_store.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "seams/device_state.h"
#include "window/main_window.h"

namespace {

std::filesystem::path WorkingFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : folder;
}

// EXIT ends the program at once, also from inside a device command's wait:
// the port is closed by then and no file is ever held open between steps, so
// nothing is left to tidy but the standard streams.
[[noreturn]] void EndNow() {
  std::fflush(nullptr);
  std::quick_exit(0);
}

// For the documentation's picture only: DIALSET_SCREENSHOT=path saves the
// window as it opens and leaves.
void SaveScreenshotIfAsked(QApplication& app, QWidget& window) {
  const QByteArray path = qgetenv("DIALSET_SCREENSHOT");
  if (path.isEmpty()) return;
  QTimer::singleShot(800, &app, [&app, &window, path] {
    const bool saved = window.grab().save(QString::fromLocal8Bit(path));
    std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", path.constData());
    app.exit(saved ? 0 : 1);
  });
}

// Runs `later` in the turn of the event loop after the window's first paint,
// for start-up work that the first picture need not wait for.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QApplication& app, std::function<void()> later)
      : app_(app), later_(std::move(later)) {
    app_.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && later_) {
      app_.removeEventFilter(this);
      QTimer::singleShot(0, &app_, std::exchange(later_, {}));
    }
    return false;
  }

 private:
  QApplication& app_;
  std::function<void()> later_;
};

// The size a maximised window's contents take: the screen's free area less
// the frame the window system draws round a window, where it tells that
// before any window is shown (without a window manager there is none).
QSize MaximisedContentsSize(QScreen& screen) {
  QWindow probe(&screen);
  probe.setWindowStates(Qt::WindowMaximized);
  probe.create();
  const QMargins frame = probe.frameMargins();
  probe.destroy();
  return screen.availableGeometry().size().shrunkBy(frame);
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments are answered before anything opens a window or writes a file.
  if (const auto answer = dialset::AnswerCommandLine({argv + 1, argv + argc})) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
  }

  QApplication app(argc, argv);
  // The icon is drawn from its SVG through a plugin, for a title bar and a
  // task bar that show it a moment after the window: the first picture of
  // the window does not wait for it.
  AfterFirstPaint icon(app, [&app] { app.setWindowIcon(dialset::ApplicationIcon()); });
  // Names the menu entry, whose icon a Wayland desktop shows for the window.
  app.setDesktopFileName(QStringLiteral("org.dialset.DialSet"));
  const std::filesystem::path folder = WorkingFolder();

  dialset::QtHost host;
  dialset::QtSerialLink link(folder);
  dialset::DeviceState device;
  dialset::HistoryStore history(folder);
  // EXIT first stops a team sync in flight (its batch is rolled back on the
  // server and sent again next time), then ends the program.
  dialset::WindowSync* sync = nullptr;
  const auto end = [&sync] {
    if (sync) sync->Stop(std::chrono::milliseconds(1500));
    EndNow();
  };
  // Without a window manager a maximised window keeps its own size, so it is
  // given the screen's size as well; its controls are made for that size.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize shownSize = screen ? MaximisedContentsSize(*screen) : QSize();
  dialset::MainWindow window({host, link, device, folder, {}, end, {}, nullptr, shownSize});
  dialset::WindowSync teamSync(window, folder);
  teamSync.TellTakenTo(history.Changes());
  sync = &teamSync;
  const auto buildRest =
      dialset::WireCommands(window, link, host, device, folder, &history, {&teamSync});
  // The first sync once the window is up, and the plan's panel built ready
  // for "Plan…": the first picture waits for neither. A command started
  // before then builds the panel itself.
  AfterFirstPaint afterFirstPaint(app, [&teamSync, buildRest] {
    teamSync.Start();
    buildRest();
  });

  if (shownSize.isValid()) window.resize(shownSize);
  window.showMaximized();

  SaveScreenshotIfAsked(app, window);
  dialset::FirstPaintProbe probe(app);
  if (!qEnvironmentVariableIsEmpty("DIALSET_FIRST_PAINT_PROBE")) app.installEventFilter(&probe);
  return app.exec();
}
