#pragma once

#include <string_view>

#include "keyboard/keyevent.h"
#include "scrhnd/engine.h"

namespace quintaro {

// Carries out one key event on the form; false when it has no result.
bool handlekey(engine& e, keyevent k);
// Types a pasted text (code page 437, without the code 0) into the active
// field by the typing rule, insert or overwrite, up to the field's last cell;
// it never moves to another field. False when no input field is active.
bool pastetext(engine& e, std::string_view text);
void toggleinsmode(formdb& db);

}  // namespace quintaro
