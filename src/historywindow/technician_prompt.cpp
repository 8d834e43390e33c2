/*
 * Asks for the technician's name and keeps it in a folder. What is typed goes through PcBytes and
 * TechnicianNameProblem on every change of the text, and once more in accept(), before
 * KeepTechnicianName stores it. The two free functions take their answer from the folder and not
 * from the dialog, so a cancelled prompt yields whatever was kept before.
 */
#include "historywindow/technician_prompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "history/unit_text.h"
#include "model/technician.h"

namespace dialset {

namespace {}  // namespace

TechnicianPrompt::TechnicianPrompt(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
  setObjectName(QStringLiteral("TechnicianPrompt"));
  setWindowTitle(QStringLiteral("Technician"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Your name, printed on every report and kept with "
                                          "every unit's history:"),
                           this);
  label->setWordWrap(true);
  layout->addWidget(label);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("TxtTechnicianName"));
  name_->setAccessibleName(QStringLiteral("Technician's name"));
  // One character more than a name may have, so that the refusal is seen
  // rather than the last key silently dropped.
  name_->setMaxLength(static_cast<int>(kTechnicianNameLongest) + 1);
  name_->setText(QString::fromStdString(ReadTechnicianName(folder_)));
  label->setBuddy(name_);
  layout->addWidget(name_);

  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("LabelTechnicianProblem"));
  problem_->setTextFormat(Qt::PlainText);
  problem_->setAccessibleDescription(QStringLiteral("Why the name is refused"));
  layout->addWidget(problem_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("CmdTechnicianOk"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CmdTechnicianCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TechnicianPrompt::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TechnicianPrompt::reject);
  layout->addWidget(buttons);

  // Connected after the kept name was filled in, so that filling raises no check. The direct call
  // then sets the reason and OK for the opening text, an empty field included; it needs problem_
  // and ok_ to exist already.
  connect(name_, &QLineEdit::textChanged, this, &TechnicianPrompt::Check);
  Check();
}

void TechnicianPrompt::Check() {
  const std::string problem = TechnicianNameProblem(PcBytes(name_->text()));
  // The problem text continues a sentence that begins with "The name"; an accepted name clears the
  // label.
  problem_->setText(
      problem.empty() ? QString() : QStringLiteral("The name ") + QString::fromStdString(problem));
  ok_->setEnabled(problem.empty());
}

// Closes the dialog only once the name is stored: both early returns leave it open, and kept_
// changes only after KeepTechnicianName gave no reason against it.
void TechnicianPrompt::accept() {
  const std::string name = PcBytes(name_->text());
  if (!TechnicianNameProblem(name).empty()) return;  // OK is disabled; Enter may still come
  if (const auto why = KeepTechnicianName(folder_, name)) {
    problem_->setText(QStringLiteral("The name could not be kept: ") +
                      QString::fromStdString(*why));
    return;
  }
  kept_ = name;
  QDialog::accept();
}

std::string TechnicianNameOrAsk(const std::filesystem::path& folder, QWidget* parent) {
  if (std::string kept = ReadTechnicianName(folder); !kept.empty()) return kept;
  return ChangeTechnicianName(folder, parent);
}

std::string ChangeTechnicianName(const std::filesystem::path& folder, QWidget* parent) {
  TechnicianPrompt prompt(folder, parent);
  // The result of exec() is not needed: after Cancel nothing was stored, so the read below gives
  // the earlier name, or an empty one.
  prompt.exec();
  return ReadTechnicianName(folder);
}

}  // namespace dialset
