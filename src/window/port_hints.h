#pragma once
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

#include "link/port_list.h"
#include "link/port_naming.h"
#include "window/message_text.h"
#include "window/port_finder_dialog.h"

namespace dialset {

// The port list's companions: the "Ports…" button beside it, which opens the
// port finder and turns bold when an adapter is plugged in that no COMn
// leads to yet, and the tooltips of the list's items, which tell where each
// COMn leads. They follow the system without polling: a device node coming
// or going in /dev, or an entry changing in the working folder, has the
// ports read again. They never choose a port: the list keeps its choice.
// The first reading waits until the window has been painted once: the
// system's port scan is no part of the start-up a technician waits for.
class PortHints : public QObject {
  Q_OBJECT
 public:
  PortHints(QComboBox& portList, PortFinderSetup setup);

  // Reads the system's ports again and shows what they mean.
  void Refresh();
  // Whether the ports have been read since the window started.
  bool FirstScanDone() const { return firstScanDone_; }
  // Opens the port finder, or brings it to the front.
  void OpenFinder();
  // Off while a device command runs: no link changes and no scans under it.
  void SetAssignEnabled(bool enabled);

  QPushButton* Button() const { return button_; }

  // How long the hints wait for a burst of changes to settle.
  static constexpr int kSettleMilliseconds = 400;
  // A window that is never painted (never shown) has its ports read after
  // this long all the same.
  static constexpr int kUnpaintedScanMilliseconds = 1500;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScanOnceStarted();
  void Show(const std::vector<SystemPort>& ports);
  void DescribeChosenPort();
  void Watch();

  QComboBox& portList_;
  PortFinderSetup setup_;
  std::vector<SystemPort> ports_;
  QPushButton* button_ = nullptr;
  QPointer<PortFinderDialog> finder_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  bool assignEnabled_ = true;  // false while a device command runs
  bool refreshWaits_ = false;
  bool firstScanDone_ = false;
  bool firstScanQueued_ = false;
  QTimer unpainted_;
};

}  // namespace dialset
