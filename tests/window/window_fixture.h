#pragma once
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/port_list.h"
#include "window/main_window.h"

namespace dialset::test {

class FakeHost : public Host {
 public:
  double Now() override { return 0; }
  void LetEventsRun() override {}
};

// A port that is never really opened; the test sees whether it is open and
// every close, in one log with the program's end.
class ObservedLink : public SerialLink {
 public:
  explicit ObservedLink(std::vector<std::string>& log) : log_(log) {}
  OpenResult Open(int) override {
    open = true;
    return OpenResult::Ok;
  }
  void Close() override {
    open = false;
    log_.push_back("close");
  }
  bool IsOpen() const override { return open; }
  void Send(std::string_view) override {}
  int ReceivedCount() override { return 0; }
  void DiscardInput() override {}
  std::string TakeInput() override { return {}; }

  bool open = false;

 private:
  std::vector<std::string>& log_;
};

struct ShownMessage {
  std::string prompt;
  std::string title;
  bool yesNo;
  bool operator==(const ShownMessage&) const = default;
};
void PrintTo(const ShownMessage& m, std::ostream* os);

// The real window in a working folder of its own, its messages answered from
// a script and recorded with the port's closes and the program's end.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "CommPort" before the window starts; nothing writes none.
  void WritePortFileBytes(const std::string& bytes);
  std::optional<std::string> PortFileBytes() const;

  MainWindow& Window();  // started on first use

  template <typename T = QWidget>
  T* Find(const std::string& name) {
    T* found = Window().findChild<T*>(QString::fromStdString(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
  }
  // The square of a row of eight (PictureReadDevice, PictureStoreInDevice).
  QWidget* Dot(const std::string& row, int index);
  // Where a control is drawn, in the work area's pixels: a hand where it
  // stands now within its swing, any other control at its own place.
  QRect PlaceInArea(const QWidget& control);

  std::string TextIn(const std::string& name);
  void Click(const std::string& name);

  std::filesystem::path folder;
  CalendarDate today{2007, 5, 17};
  std::vector<std::string> log;  // "close", "end", "message:<title>|<prompt>"
  std::vector<ShownMessage> messages;
  std::vector<bool> answers;  // Yes/No in order; Yes when none is left
  FakeHost host;
  std::unique_ptr<ObservedLink> link;
  DeviceState device;
  WindowCommands commands;
  FixedPortList ports;  // the system's serial ports as the window sees them; none unless set

 private:
  std::unique_ptr<MainWindow> window_;
};

}  // namespace dialset::test
