#pragma once
// Counts what the window paints while it is watched: every paint event of
// every widget and the pixels it covered, so that a figure of processor time
// can be told apart into painting and the rest.
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dialset::bench {

class PaintCount : public QObject {
 public:
  PaintCount() { qApp->installEventFilter(this); }
  ~PaintCount() override { qApp->removeEventFilter(this); }

  long events = 0;
  long pixels = 0;

  // The widgets that painted the most pixels, most first: "name: pixels".
  void PrintLargest(const char* indent, size_t howMany) const {
    std::vector<std::pair<long, std::string>> largest;
    for (const auto& [name, painted] : pixelsOf_) largest.emplace_back(painted, name);
    std::sort(largest.rbegin(), largest.rend());
    for (size_t i = 0; i < largest.size() && i < howMany; ++i)
      std::printf("%s%s: %ld pixels in %ld paints\n", indent, largest[i].second.c_str(),
                  largest[i].first, eventsOf_.at(largest[i].second));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      long area = 0;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        area += long(r.width()) * r.height();
      const QString name = watched->objectName().isEmpty()
                               ? QString::fromLatin1(watched->metaObject()->className())
                               : watched->objectName();
      ++events;
      pixels += area;
      pixelsOf_[name.toStdString()] += area;
      ++eventsOf_[name.toStdString()];
    }
    return false;
  }

 private:
  std::map<std::string, long> pixelsOf_;
  std::map<std::string, long> eventsOf_;
};

}  // namespace dialset::bench
