#pragma once
#include "model/parameter_list.h"

namespace dialset {

// State that the device commands share for the whole run, whoever shows them.
struct DeviceState {
  int ChosenPort = 1;           // 0 none, 1..24 COM1..COM24; start-up reads "CommPort"
  double AnswerTimeout = 5.0;   // the read side's limit for the version answer
  bool ReadAfterStore = false;  // a store's version check passed: the next read is a read-back
  ParameterList Parameters;
};

}  // namespace dialset
