#pragma once
#include "commands/device_state.h"
