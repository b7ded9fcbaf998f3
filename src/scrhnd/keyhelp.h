#pragma once

#include <span>
#include <string_view>

#include "scrhnd/engine.h"

namespace quintaro {

inline constexpr int keyhelpwindownumber = 90;

// One line of the keys' list: the keys, and what they do.
struct keyline {
  std::string_view keys;
  std::string_view does;
};

// Every key the program knows, those that act on the form and those that
// end, break off or suspend it.
std::span<const keyline> keylines() noexcept;

// F1: the keys' list in a window over the form, inside the form's own
// window; Up, Down, PgUp and PgDn scroll a list longer than the window, Esc
// or F1 closes it. The form is shown again as it was, the cursor where it
// stood. Where the form's window has no room for a window, the frame says
// so instead.
void showkeys(engine& e, statusmode mode);

}  // namespace quintaro
