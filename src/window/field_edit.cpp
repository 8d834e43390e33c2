/*
 * A line edit that checks text against a filter on its way in, whether typed, pasted, dropped or
 * composed by an input method. Single keys are turned into codes and judged one at a time; longer
 * texts are judged whole by Accepts. What passes is left to QLineEdit to insert, and what fails
 * leaves the text as it was and calls the refusal callback, if one is set.
 */
#include "window/field_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace dialset {

std::optional<int> KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (key == Qt::Key_Backspace) return keycode::Backspace;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return keycode::Enter;
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  // Letters give their place in the alphabet: Ctrl+C is 3, Ctrl+V is 22.
  if (control && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
  // Shift+Insert pastes and Ctrl+Insert copies, as Ctrl+V and Ctrl+C do.
  if (key == Qt::Key_Insert && modifiers.testFlag(Qt::ShiftModifier)) return keycode::Paste;
  // Shift was tested first, so Insert with both Shift and Ctrl pastes.
  if (key == Qt::Key_Insert && control) return keycode::Copy;
  if (text.isEmpty() || control || alt) return std::nullopt;
  const char16_t c = text.at(0).unicode();
  if (c < 32 || c == 127) return std::nullopt;  // Escape, Delete: nothing is typed
  return static_cast<int>(c);
}

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {}

bool FieldEdit::Accepts(const QString& text) const {
  // Must come before toLatin1(), which replaces a character it cannot hold, so the filter would
  // judge a different text.
  for (QChar c : text)
    if (c.unicode() > 255) return false;
  return TextAccepted(filter_, text.toLatin1().toStdString());
}

void FieldEdit::Refuse() {
  if (refused_) refused_();
}

// A drop or a composition is refused while the window system is still in the
// middle of it; the message waits until that is over.
void FieldEdit::RefuseLater() {
  QPointer<FieldEdit> self(this);
  // Having the box as context drops the call if the box is destroyed before the timer fires.
  QTimer::singleShot(0, this, [self] {
    if (self) self->Refuse();
  });
}

void FieldEdit::PasteChecked(QClipboard::Mode mode) {
  if (isReadOnly() || !isEnabled()) return;
  const QString text = QApplication::clipboard()->text(mode);
  if (text.isEmpty()) return;
  // One unacceptable character refuses the whole text; nothing is pasted in part.
  if (!Accepts(text)) {
    Refuse();
    return;
  }
  insert(text);  // replaces the selection; the box keeps at most its width
}

void FieldEdit::keyPressEvent(QKeyEvent* event) {
  const auto code = KeyCodeOf(event->key(), event->modifiers(), event->text());
  if (!code) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Control codes pass through the filter too, so it can refuse the paste key itself before the
  // clipboard is looked at.
  if (*code > 255 || !KeyAccepted(filter_, *code)) {
    event->accept();
    Refuse();
    return;
  }
  // QLineEdit would insert the clipboard unchecked, so the key must not reach it.
  if (*code == keycode::Paste) {
    event->accept();
    PasteChecked();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

QMenu* FieldEdit::CreateFieldMenu() {
  // The box's own menu, with its Paste going through the filter.
  auto* menu = new QMenu(this);
  const bool editable = !isReadOnly() && isEnabled();
  const auto add = [&](const char* name, const QString& text, const QKeySequence& keys,
                       bool enabled, auto slot) {
    QAction* action = menu->addAction(text, this, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setEnabled(enabled);
  };
  add("edit-undo", tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(),
      &QLineEdit::undo);
  add("edit-redo", tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(),
      &QLineEdit::redo);
  menu->addSeparator();
  add("edit-cut", tr("Cu&t"), QKeySequence::Cut, editable && hasSelectedText(), &QLineEdit::cut);
  // Copying changes nothing, so unlike Cut it is offered in a read-only box as well.
  add("edit-copy", tr("&Copy"), QKeySequence::Copy, hasSelectedText(), &QLineEdit::copy);
  add("edit-paste", tr("&Paste"), QKeySequence::Paste,
      editable && !QApplication::clipboard()->text().isEmpty(), [this] { PasteChecked(); });
  add("edit-delete", tr("Delete"), QKeySequence(), editable && hasSelectedText(),
      [this] { del(); });
  menu->addSeparator();
  add("select-all", tr("Select All"), QKeySequence::SelectAll, !text().isEmpty(),
      &QLineEdit::selectAll);
  return menu;
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateFieldMenu();
  // popup() returns at once, so the menu has to delete itself; otherwise each right click would
  // leave one more child on the box.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void FieldEdit::dropEvent(QDropEvent* event) {
  // A drop without text is left for QLineEdit to decide.
  if (event->mimeData() && event->mimeData()->hasText() && !Accepts(event->mimeData()->text())) {
    event->ignore();
    RefuseLater();
    return;
  }
  QLineEdit::dropEvent(event);
}

void FieldEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on systems that have one.
  if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    event->accept();
    PasteChecked(QClipboard::Selection);
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void FieldEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text is checked; what is still being composed is not yet part of the box's
  // text.
  if (!event->commitString().isEmpty() && !Accepts(event->commitString())) {
    QInputMethodEvent dropped;  // ends the composition, adds nothing
    QLineEdit::inputMethodEvent(&dropped);
    event->accept();
    RefuseLater();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

}  // namespace dialset
