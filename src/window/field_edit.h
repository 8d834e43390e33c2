#pragma once
#include <QClipboard>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "model/key_filters.h"

class QMenu;

namespace dialset {

// The character code a key press stands for: printable characters by their
// code, Backspace 8, Enter 13, Ctrl+letter 1 to 26 (Ctrl+C 3, Ctrl+V 22).
// Keys that type nothing (arrows, Delete, Home, function keys) have none.
std::optional<int> KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// A text box of the Green Area. Every way text can enter it goes through its
// key filter: typed keys are checked one by one, and pasted, dropped or
// composed text as a whole. A refused key or text leaves the box unchanged
// and calls the refusal handler, which shows the "Wrong Entry" message.
// Text set by the program is not filtered.
class FieldEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldEdit(QWidget* parent = nullptr);

  void SetFilter(KeyFilter filter) { filter_ = filter; }
  KeyFilter Filter() const { return filter_; }
  void SetRefusalHandler(std::function<void()> refused) { refused_ = std::move(refused); }

  // Whether text may enter the box: one byte a character (the device and the
  // files take single bytes), each one a key the filter accepts.
  bool Accepts(const QString& text) const;

  // Pastes from the clipboard if the filter accepts all of it.
  void PasteChecked(QClipboard::Mode mode = QClipboard::Clipboard);

  // The box's context menu, its Paste checked like Ctrl+V.
  QMenu* CreateFieldMenu();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void Refuse();
  void RefuseLater();

  KeyFilter filter_ = KeyFilter::None;
  std::function<void()> refused_;
};

}  // namespace dialset
