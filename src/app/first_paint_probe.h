#pragma once
// For the start-up benchmark only: once installed on the application, prints
// the monotonic clock in seconds once a window has first been painted, and
// the processor time the program has used by then, and leaves. The
// benchmark compares the clock with the moment it started the program; the
// processor time tells the program's own work apart from the waits of a
// loaded machine. Header-only, so that the benchmark's bare window measures
// itself exactly as dialset does.
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace dialset {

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

}  // namespace dialset
