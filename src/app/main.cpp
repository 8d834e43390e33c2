#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/command_wiring.h"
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

// For the start-up benchmark only: DIALSET_FIRST_PAINT_PROBE=1 prints the
// monotonic clock in seconds once the window has first been painted, and
// leaves. The benchmark compares it with the moment it started the program.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QApplication& app) : app_(app) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The first paint event of any of the window's widgets comes before the
      // window is drawn; the moment after it is the first with it drawn.
      QTimer::singleShot(0, &app_, [this] {
        using namespace std::chrono;
        std::printf("first-paint %.6f\n",
                    duration<double>(steady_clock::now().time_since_epoch()).count());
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
  // Arguments are answered before anything opens a window or writes a file.
  if (const auto answer = dialset::AnswerCommandLine({argv + 1, argv + argc})) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
  }

  QApplication app(argc, argv);
  app.setWindowIcon(dialset::ApplicationIcon());
  // Names the menu entry, whose icon a Wayland desktop shows for the window.
  app.setDesktopFileName(QStringLiteral("org.dialset.DialSet"));
  const std::filesystem::path folder = WorkingFolder();

  dialset::QtHost host;
  dialset::QtSerialLink link(folder);
  dialset::DeviceState device;
  dialset::HistoryStore history(folder);
  dialset::MainWindow window({host, link, device, folder, {}, EndNow, {}});
  dialset::WireCommands(window, link, host, device, folder, &history);

  // Without a window manager a maximised window keeps its own size, so it is
  // given the screen's size as well.
  if (QScreen* screen = window.screen()) window.resize(screen->availableGeometry().size());
  window.showMaximized();

  SaveScreenshotIfAsked(app, window);
  FirstPaintProbe probe(app);
  if (!qEnvironmentVariableIsEmpty("DIALSET_FIRST_PAINT_PROBE")) app.installEventFilter(&probe);
  return app.exec();
}
