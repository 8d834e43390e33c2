#pragma once
#include "window/screen.h"
