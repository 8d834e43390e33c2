#pragma once
#include "model/field_table.h"
