#pragma once
// The program as a technician runs it, for the benchmarks that drive the
// whole window: the real window with its own host, link and state in a
// working folder. Every question is answered Yes and every message recorded.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_wiring.h"
#include "counting_host.h"
#include "link/qt_serial_link.h"
#include "window/main_window.h"

namespace dialset::bench {

struct Shown {
  std::string prompt;
  std::string title;
};

struct Program {
  explicit Program(const std::filesystem::path& folder)
      : link(folder),
        window({host,
                link,
                state,
                folder,
                {},
                [this] { ended = true; },
                [this](const MessageText& m) {
                  shown.push_back({m.prompt, m.title});
                  if (onShown) onShown(shown.back());
                  return true;
                }}) {
    WireCommands(window, link, host, state, folder);
    // Shown as the program shows it, so that it paints as much.
    if (QScreen* screen = window.screen()) window.resize(screen->availableGeometry().size());
    window.showMaximized();
    // As a technician's window has, before a button is pressed: painted, and
    // its 100 ms tick running.
    const double settled = host.Now() + 0.3;
    while (host.Now() < settled) host.LetEventsRun();
  }

  void SetGreenText(const char* control, const QString& text) {
    if (auto* edit = window.findChild<QLineEdit*>(control)) edit->setText(text);
  }
  // Runs the button's command to its end, as a click does.
  double Click(const char* button) {
    auto* control = window.findChild<QPushButton*>(button);
    const double start = host.Now();
    if (control) control->click();
    return host.Now() - start;
  }

  CountingHost host;
  QtSerialLink link;
  DeviceState state;
  std::vector<Shown> shown;
  // Told of each message as it is shown, before it is answered.
  std::function<void(const Shown&)> onShown;
  bool ended = false;
  MainWindow window;
};

}  // namespace dialset::bench
