#pragma once
#include <QColor>
#include <QWidget>

namespace dialset {

// Window colour numbers (red + 256 * green + 65536 * blue) as Qt colours.
QColor ToQColor(int colour);
int ToColourNumber(const QColor& colour);

// Paints a control's back colour in every state, disabled included, so that
// a disabled Yellow Area box keeps the colour of its row.
void SetBackColour(QWidget& widget, int colour);
// The back colour a control shows: the base of a text box, the face of a
// button, the background of anything else.
int BackColourOf(const QWidget& widget);

void SetTextColour(QWidget& widget, int colour);
int TextColourOf(const QWidget& widget);

}  // namespace dialset
