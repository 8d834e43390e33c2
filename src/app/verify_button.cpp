/*
 * Reads both areas afresh at each click and hands them, Yellow first, to the comparing RunVerify.
 */
#include "app/verify_button.h"

namespace dialset {

VerifyVerdict RunVerify(Screen& screen) {
  return RunVerify(screen.ReadArea(Area::Yellow), screen.ReadArea(Area::Green), screen);
}

}  // namespace dialset
