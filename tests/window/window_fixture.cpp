/*
 * Gives each window test a temporary folder, an observed link and a window built on the first call
 * of Window(), and finds controls by their object names. The window's callbacks write into the
 * fixture's log, so a test can compare the order of messages, port closes and the program's end.
 * Whatever the window reads while it starts must be set up before that first call, which Find,
 * Click and TextIn also make.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dialset::test {

void PrintTo(const ShownMessage& m, std::ostream* os) {
  *os << "{'" << m.prompt << "', '" << m.title << "', " << (m.yesNo ? "Yes/No" : "OK") << "}";
}

void WindowTest::SetUp() {
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real, unique folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "dialset-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  link = std::make_unique<ObservedLink>(log);
}

void WindowTest::TearDown() {
  // The window goes first, while its folder and link still exist. Errors of the removal go into
  // the code instead of being thrown.
  window_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void WindowTest::WritePortFileBytes(const std::string& bytes) {
  std::ofstream(folder / "CommPort", std::ios::binary) << bytes;
}

// A file that cannot be opened gives nullopt, an empty one an empty string, so tests can tell the
// two apart.
std::optional<std::string> WindowTest::PortFileBytes() const {
  std::ifstream in(folder / "CommPort", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

MainWindow& WindowTest::Window() {
  if (!window_) {
    WindowDeps deps{host,
                    *link,
                    device,
                    folder,
                    [this] { return today; },
                    [this] { log.push_back("end"); },
                    [this](const MessageText& m) {
                      messages.push_back({m.prompt, m.title, m.yesNo});
                      log.push_back("message:" + m.title + "|" + m.prompt);
                      if (!m.detail.empty()) log.push_back("detail:" + m.detail);
                      // An OK message uses up no answer. With answers {false}, the first question
                      // gets No and the second Yes.
                      if (!m.yesNo || answers.empty()) return true;
                      const bool answer = answers.front();
                      answers.erase(answers.begin());
                      return answer;
                    },
                    &ports};
    window_ = std::make_unique<MainWindow>(std::move(deps), commands);
  }
  return *window_;
}

// The squares of a row share one object name, so the "index" property tells them apart. Null after
// a recorded failure.
QWidget* WindowTest::Dot(const std::string& row, int index) {
  for (QWidget* dot : Window().findChildren<QWidget*>(QString::fromStdString(row)))
    if (dot->property("index").toInt() == index) return dot;
  ADD_FAILURE() << "no square " << row << " " << index;
  return nullptr;
}

QRect WindowTest::PlaceInArea(const QWidget& control) {
  QWidget* area = Find("ComboCOMPORT")->parentWidget();
  const auto* hand = qobject_cast<const HandPicture*>(&control);
  // A hand moves inside its widget, so its drawn rectangle is used: one at x 5 in a control at x
  // 100 of the area gives 105.
  const QRect drawn = hand ? hand->HandRect() : control.rect();
  return drawn.translated(control.mapTo(area, QPoint(0, 0)));
}

std::string WindowTest::TextIn(const std::string& name) {
  QWidget* control = Find(name);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
  ADD_FAILURE() << name << " holds no text";
  return {};
}

void WindowTest::Click(const std::string& name) {
  auto* button = Find<QAbstractButton>(name);
  // Ends only this helper when the button is missing; the calling test is marked failed but runs
  // on.
  ASSERT_NE(button, nullptr);
  button->click();
}

}  // namespace dialset::test
