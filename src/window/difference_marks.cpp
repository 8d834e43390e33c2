#include "window/difference_marks.h"

#include <QEvent>
#include <QPainter>

#include "model/colours.h"
#include "model/dates.h"
#include "window/qt_colours.h"
#include "window/window_controls.h"

namespace dialset {

namespace {

constexpr int kOutlineWidth = 3;

// An outline drawn over the edge of its control. It lies on the control as a
// child, so it follows the control wherever the layout puts it, and lets every
// click through to the control beneath.
class MarkOutline : public QWidget {
 public:
  explicit MarkOutline(QWidget& control) : QWidget(&control) {
    setObjectName(control.objectName() + QStringLiteral("Mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control.rect());
    control.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPen pen(ToQColor(colour::DifferenceMark));
    pen.setWidth(kOutlineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const int inset = kOutlineWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
  }
};

// What a field's control shows of a value: its text or caption, a Green
// date list its chosen item.
QString ShownValue(const UnitConfiguration& values, Area area, const Field& field) {
  if (area == Area::Green && field.kind == FieldKind::DateIndex) {
    const auto id = field.id;
    const auto& items = id == UnitField(UnitMember::YearIndex)    ? YearListItems()
                        : id == UnitField(UnitMember::MonthIndex) ? MonthListItems()
                                                                  : DateListItems();
    const int index = DateIndexOf(values, id);
    if (index < 0 || index >= static_cast<int>(items.size())) return {};
    return QString::fromStdString(items[index]);
  }
  const std::string& text = TextOf(values, field.id);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString WithLine(const QString& tooltip, const QString& line) {
  return tooltip.isEmpty() ? line : tooltip + QLatin1Char('\n') + line;
}

}  // namespace

DifferenceMarks::DifferenceMarks(const WindowControls& controls) : controls_(controls) {}

void DifferenceMarks::Show(const std::vector<FieldId>& differing, const UnitConfiguration& yellow,
                           const UnitConfiguration& green) {
  std::array<bool, kFieldCount> wanted{};
  for (FieldId id : differing) wanted[static_cast<int>(id)] = true;
  for (const auto& field : Fields()) {
    const int i = static_cast<int>(field.id);
    // The other area's value can change while the mark stays, so a marked
    // field's tooltip is written afresh each time.
    if (wanted[i] || marked_[i]) Mark(field.id, wanted[i], yellow, green);
  }
  controls_.differences->setText(DifferenceSummary(static_cast<int>(differing.size())));
}

void DifferenceMarks::Clear() {
  for (const auto& field : Fields())
    if (marked_[static_cast<int>(field.id)]) Mark(field.id, false, {}, {});
  // Emptied by setText, which tells listening assistive tools; clear() would not.
  controls_.differences->setText(QString());
}

void DifferenceMarks::Mark(FieldId id, bool marked, const UnitConfiguration& yellowValues,
                           const UnitConfiguration& greenValues) {
  const int i = static_cast<int>(id);
  marked_[i] = marked;
  QWidget& green = *controls_.green[i];
  QWidget& yellow = *controls_.yellow[i];
  const QString tooltip = QString::fromStdString(FieldOf(id).tooltip);
  if (marked) {
    green.setToolTip(
        WithLine(tooltip, QStringLiteral("The unit holds: \"%1\"")
                              .arg(ShownValue(yellowValues, Area::Yellow, FieldOf(id)))));
    yellow.setToolTip(
        QStringLiteral("Prepared: \"%1\"").arg(ShownValue(greenValues, Area::Green, FieldOf(id))));
  } else {
    green.setToolTip(tooltip);
    yellow.setToolTip(QString());
  }
  for (QWidget* control : {&green, &yellow}) {
    QWidget* outline = control->findChild<QWidget*>(control->objectName() + QStringLiteral("Mark"),
                                                    Qt::FindDirectChildrenOnly);
    if (!outline && marked) outline = new MarkOutline(*control);
    if (outline) outline->setVisible(marked);
  }
}

QString DifferenceSummary(int count) {
  if (count == 0) return QStringLiteral("The Green Area matches the unit.");
  if (count == 1) return QStringLiteral("1 field of the Green Area differs from the unit.");
  return QStringLiteral("%1 fields of the Green Area differ from the unit.").arg(count);
}

}  // namespace dialset
