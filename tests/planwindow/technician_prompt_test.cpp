// The technician's name asked in the window: the same gate as the file's.
#include "historywindow/technician_prompt.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "model/technician.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Types names into a TechnicianPrompt and checks what the dialog offers, says and writes to its
// folder. The text is judged at each change; OK writes the name to the file kTechnicianFileName,
// from which ReadTechnicianName, TechnicianNameOrAsk and the next prompt take it. GoogleTest
// builds a new fixture for each test, so a name kept by one is not seen by another.
class TechnicianPromptTest : public ::testing::Test {
 protected:
  fs::path Folder() const { return dir_.path().toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(TechnicianPromptTest, OkIsOfferedOnlyForANameTheGateTakes) {
  struct Case {
    QString typed;
    bool taken;
    const char* saysWhy;  // part of the shown reason when refused
  };
  // The limit is tested on both sides: 40 characters are taken, 41 refused. U+202E prints nothing
  // but reverses the direction of the text after it, and it is refused with the same word as the
  // tab.
  const Case cases[] = {
      {QStringLiteral("Ada O'Neil"), true, ""},
      {QString::fromUtf8("J\u00fcrgen M\u00fcller"), true, ""},
      {QString(40, QChar('a')), true, ""},
      {QString(41, QChar('a')), false, "longer than 40"},
      {QStringLiteral(""), false, "empty"},
      {QStringLiteral(" Ada"), false, "blank"},
      {QStringLiteral("Ada\tB"), false, "control"},
      {QString::fromUtf8("Ada\u202eB"), false, "control"},
  };
  TechnicianPrompt prompt(Folder());
  auto* name = prompt.findChild<QLineEdit*>("TxtTechnicianName");
  auto* ok = prompt.findChild<QPushButton*>("CmdTechnicianOk");
  auto* problem = prompt.findChild<QLabel*>("LabelTechnicianProblem");
  ASSERT_TRUE(name && ok && problem);
  EXPECT_FALSE(name->accessibleName().isEmpty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // All cases go through one prompt, so the button and the reason have to follow the text in
    // both directions and not just once.
    name->setText(c.typed);
    EXPECT_EQ(ok->isEnabled(), c.taken);
    EXPECT_EQ(problem->text().isEmpty(), c.taken);
    EXPECT_TRUE(problem->text().contains(QString::fromLatin1(c.saysWhy)))
        << problem->text().toStdString();
  }
  // Enter with a refused name keeps nothing and leaves the dialog open.
  name->setText(QStringLiteral(" Ada"));
  // Called directly, because a click on the disabled OK would do nothing; accept has to check the
  // name by itself. A QDialog's result is Rejected until it is accepted, so this value also means
  // it has not been closed with OK.
  prompt.accept();
  EXPECT_EQ(prompt.result(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(Folder() / kTechnicianFileName));
}

TEST_F(TechnicianPromptTest, OkKeepsTheNameInTheFolderAndCancelKeepsNothing) {
  {
    TechnicianPrompt prompt(Folder());
    QTest::keyClicks(prompt.findChild<QLineEdit*>("TxtTechnicianName"), "Ben");
    prompt.findChild<QPushButton*>("CmdTechnicianCancel")->click();
    EXPECT_FALSE(fs::exists(Folder() / kTechnicianFileName));
  }
  {
    TechnicianPrompt prompt(Folder());
    QTest::keyClicks(prompt.findChild<QLineEdit*>("TxtTechnicianName"), "Ben Okafor");
    prompt.findChild<QPushButton*>("CmdTechnicianOk")->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.KeptName(), "Ben Okafor");
  }
  // Read from the file after the dialog is gone, so the name was really written and not only held
  // by the prompt.
  EXPECT_EQ(ReadTechnicianName(Folder()), "Ben Okafor");
  // Asked again to change it, the kept name stands in the box.
  TechnicianPrompt again(Folder());
  EXPECT_EQ(again.findChild<QLineEdit*>("TxtTechnicianName")->text(), QStringLiteral("Ben Okafor"));
}

TEST_F(TechnicianPromptTest, ANameThatCannotBeKeptLeavesTheDialogOpenWithTheReason) {
  // With a directory at the file's path the name itself is good but writing it fails, so OK is
  // enabled and the refusal comes only after the click.
  fs::create_directory(Folder() / kTechnicianFileName);  // no file can stand there
  TechnicianPrompt prompt(Folder());
  QTest::keyClicks(prompt.findChild<QLineEdit*>("TxtTechnicianName"), "Ben");
  prompt.findChild<QPushButton*>("CmdTechnicianOk")->click();
  EXPECT_NE(prompt.result(), QDialog::Accepted);
  EXPECT_EQ(prompt.KeptName(), "");
  EXPECT_TRUE(
      prompt.findChild<QLabel*>("LabelTechnicianProblem")->text().contains("could not be kept"));
}

TEST_F(TechnicianPromptTest, AskedOnlyWhenNoNameIsKept) {
  // With a name kept, nothing is asked.
  ASSERT_FALSE(KeepTechnicianName(Folder(), "Cleo").has_value());
  EXPECT_EQ(TechnicianNameOrAsk(Folder(), nullptr), "Cleo");

  // With none, the dialog comes and its answer is kept.
  fs::remove(Folder() / kTechnicianFileName);
  bool asked = false;
  // TechnicianNameOrAsk does not return until the dialog is answered, so the answer has to be
  // queued before the call. The timer fires once the dialog's own event loop runs, and the click
  // on OK ends that loop.
  QTimer::singleShot(0, [&asked] {
    // The dialog is created inside the call and no pointer to it is handed out, so it is looked up
    // among the open windows.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* prompt = qobject_cast<TechnicianPrompt*>(top); prompt && prompt->isVisible()) {
        asked = true;
        QTest::keyClicks(prompt->findChild<QLineEdit*>("TxtTechnicianName"), "Dev");
        prompt->findChild<QPushButton*>("CmdTechnicianOk")->click();
      }
  });
  EXPECT_EQ(TechnicianNameOrAsk(Folder(), nullptr), "Dev");
  // Shows that the name came through the dialog, which the returned name alone would not prove.
  EXPECT_TRUE(asked);
  EXPECT_EQ(ReadTechnicianName(Folder()), "Dev");
}

}  // namespace
}  // namespace dialset::test
