#pragma once

#include "keyboard/keyevent.h"
#include "scrhnd/engine.h"

namespace quintaro {

// Carries out one key event on the form; false when it has no result.
bool handlekey(engine& e, keyevent k);
void toggleinsmode(formdb& db);

}  // namespace quintaro
