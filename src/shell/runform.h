#pragma once

#include <optional>

#include "keyboard/keyevent.h"
#include "scrhnd/engine.h"

namespace quintaro {

// Runs the form until Esc or an accepted F10, which it gives back; none when
// the form has no field.
std::optional<keyevent> runform(engine& e, statusmode mode);
bool isendkey(keyevent k) noexcept;

}  // namespace quintaro
