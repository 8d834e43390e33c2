#pragma once
// The link showing something: it must not see the screen seam.
#include "seams/screen.h"
