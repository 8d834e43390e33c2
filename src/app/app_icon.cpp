/*
 * Loads the icon from the SVG built into the program's Qt resources.
 */
#include "app/app_icon.h"

namespace dialset {

QIcon ApplicationIcon() {
  return QIcon(QStringLiteral(":/dialset/org.dialset.DialSet.svg"));
}

}  // namespace dialset
