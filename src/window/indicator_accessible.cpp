/*
 * Gives plain widgets an accessible image interface, using dynamic properties on the widget to
 * carry its words. Registration stores them there; when Qt asks for an interface, the factory
 * knows an indicator by its name property and builds one that reads words, place and visibility
 * from the live widget.
 */
#include "window/indicator_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "window/pictures.h"

namespace dialset {

namespace {

constexpr const char* kNameProperty = "indicatorName";
constexpr const char* kDescriptionProperty = "indicatorDescription";

class IndicatorInterface : public QAccessibleWidget {
 public:
  explicit IndicatorInterface(QWidget* indicator)
      : QAccessibleWidget(indicator, QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return widget()->property(kNameProperty).toString();
      case QAccessible::Description:
        return widget()->property(kDescriptionProperty).toString();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  // A hand's widget spans its whole swing; the hand is drawn in part of it.
  QRect rect() const override {
    const QWidget* indicator = widget();
    if (!indicator->isVisible()) return {};
    const auto* hand = qobject_cast<const HandPicture*>(indicator);
    const QRect drawn = hand ? hand->HandRect() : indicator->rect();
    // The drawn part is in the widget's own coordinates: x 30 in a widget whose corner is at
    // screen x 200 becomes 230.
    return drawn.translated(indicator->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Drawn now: shown, and so are the band and the window it stands on.
    state.invisible = !widget()->isVisible();
    state.focusable = false;
    return state;
  }

  // An indicator is a leaf, so tools never descend into child widgets.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* IndicatorFactory(const QString&, QObject* object) {
  // Null lets Qt try its other factories. An empty name still counts, since only a missing
  // property is invalid.
  if (!object || !object->isWidgetType() || !object->property(kNameProperty).isValid())
    return nullptr;
  return new IndicatorInterface(static_cast<QWidget*>(object));
}

}  // namespace

void MakeIndicatorAccessible(QWidget& indicator, const QString& name, const QString& description) {
  static const bool installed = [] {
    QAccessible::installFactory(IndicatorFactory);
    return true;
  }();
  (void)installed;
  // Must be set before a tool first asks, as Qt keeps the interface it made for an object.
  indicator.setProperty(kNameProperty, name);
  indicator.setProperty(kDescriptionProperty, description);
}

void TellIndicatorMoved(QWidget& indicator) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(&indicator, QAccessible::LocationChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace dialset
