#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/port_list.h"
#include "link/port_naming.h"
#include "window/message_text.h"

namespace dialset {

// What the port finder works with.
struct PortFinderSetup {
  const PortList& ports;
  std::filesystem::path folder;  // the working folder, where the COMn links live
  PortNaming naming = kSystemNaming;
  // Asks a Yes/No question (title "Ports"); true for Yes.
  std::function<bool(const MessageText& question)> ask;
  // Chooses COMn in the main window's port list.
  std::function<void(int com)> choose;
  // Told whenever the dialog has read the system's ports afresh.
  std::function<void(const std::vector<SystemPort>& ports)> refreshed;
};

// "Ports": every serial port of the system with its names, make, model,
// serial number, USB id, whether this user may use it and which COMn leads
// to it; assigns the chosen port to a COMn. Its list refreshes by itself
// while it is shown, so plugging an adapter in or out shows within seconds.
class PortFinderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PortFinderDialog(PortFinderSetup setup, QWidget* parent = nullptr);

  // Reads the system's ports again and shows them.
  void Refresh();
  // Shows ports read elsewhere, keeping the chosen row.
  void ShowPorts(const std::vector<SystemPort>& ports);
  // Gives the chosen port the COMn chosen beside "Assign".
  void Assign();
  // Off while a device command runs: no link changes under it.
  void SetAssignEnabled(bool enabled);

  static constexpr int kRefreshMilliseconds = 1500;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const SystemPort* ChosenPort() const;
  void OnChosenPortChanged();

  PortFinderSetup setup_;
  std::vector<SystemPort> ports_;
  std::vector<std::vector<QString>> shownRows_;
  QTableWidget* table_ = nullptr;
  QLabel* advice_ = nullptr;
  QComboBox* comList_ = nullptr;
  QPushButton* assign_ = nullptr;
  QLabel* result_ = nullptr;
  QTimer* timer_ = nullptr;
  bool assignEnabled_ = true;
  std::string suggestedFor_;  // the port whose COMn was last suggested
};

}  // namespace dialset
