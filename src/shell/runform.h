#pragma once

#include <optional>

#include "keyboard/keyevent.h"
#include "scrhnd/engine.h"
#include "shell/formkeeper.h"

namespace quintaro {

// Runs the form until Esc or an accepted F10, which it gives back; none when
// the form has no field. A `keeper` keeps the texts and records the results
// taken as the form runs.
std::optional<keyevent> runform(engine& e, statusmode mode, formkeeper* keeper = nullptr);
bool isendkey(keyevent k) noexcept;

}  // namespace quintaro
