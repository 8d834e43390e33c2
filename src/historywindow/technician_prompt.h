#pragma once
#include <QDialog>
#include <filesystem>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dialset {

// A small dialog that asks for the technician's name, which every history
// event and every page of a ward report carry. What is typed passes the same
// gate as a name read from the folder's file (TechnicianNameProblem): OK
// stays disabled and the reason is shown while it is refused. OK keeps the
// name in the working folder; a name that cannot be kept leaves the dialog
// open with the reason.
class TechnicianPrompt : public QDialog {
  Q_OBJECT
 public:
  TechnicianPrompt(std::filesystem::path folder, QWidget* parent = nullptr);

  // The name kept by the last OK; empty before.
  const std::string& KeptName() const { return kept_; }

  void accept() override;

 private:
  void Check();

  std::filesystem::path folder_;
  std::string kept_;
  QLineEdit* name_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The name kept in `folder`; when there is none, asks once (modal to
// `parent`) and keeps the answer. Empty when none is kept and none was given.
std::string TechnicianNameOrAsk(const std::filesystem::path& folder, QWidget* parent);

// Asks for a new name, the kept one filled in. The name kept afterwards.
std::string ChangeTechnicianName(const std::filesystem::path& folder, QWidget* parent);

}  // namespace dialset
