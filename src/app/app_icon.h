#pragma once

#include <QIcon>

namespace dialset {

// The program's scalable icon, the same picture the desktop menu shows.
QIcon ApplicationIcon();

}  // namespace dialset
