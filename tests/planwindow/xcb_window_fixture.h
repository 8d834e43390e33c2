#pragma once
// The main window as the program starts it, with its history and its
// commands, shown and active on a real X display, in a folder of the test's
// own: the base of the plan panel's tests on Xvfb.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/command_wiring.h"
#include "history/history_store.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "window/main_window.h"

namespace dialset::test {

class XcbWindowTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return dir_.path().toStdString(); }

  // Shows the window once the test's files are in its folder.
  void ShowWindow() {
    ASSERT_TRUE(dir_.isValid());
    link_ = std::make_unique<QtSerialLink>(Folder());
    history_ = std::make_unique<HistoryStore>(Folder());
    window_ = std::make_unique<MainWindow>(WindowDeps{
        host_, *link_, state_, Folder(), {}, [] {}, [](const MessageText&) { return true; }});
    WireCommands(*window_, *link_, host_, state_, Folder(), history_.get());
    window_->resize(1200, 900);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 10000));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 10000));
  }

  QTemporaryDir dir_;
  QtHost host_;
  DeviceState state_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<HistoryStore> history_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace dialset::test
