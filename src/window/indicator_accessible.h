#pragma once
#include <QString>
#include <QWidget>

namespace dialset {

// The hands, shapes and squares between the two areas as assistive tools see
// them: each one an image with a name, the rectangle where it is drawn now
// (a hand's moves as it swings) and a visible state that follows whether it
// is drawn. The work is done when a tool asks; while no tool listens, the
// indicators cost what they cost before.

// Makes the widget an indicator with this name and description, and makes
// sure Qt asks us for the interface of every indicator.
void MakeIndicatorAccessible(QWidget& indicator, const QString& name, const QString& description);

// Tells listening tools that an indicator is drawn elsewhere; nothing while
// none listens.
void TellIndicatorMoved(QWidget& indicator);

}  // namespace dialset
