#pragma once

#include <optional>
#include <string_view>

#include "term/termcaps.h"
#include "term/termstyle.h"

namespace quintaro {

// What the environment says about how the terminal is to be used: the
// locale's character set, the user's wish for no colour (no-color.org), and
// the multiplexer the program runs in.
struct termenv {
  bool utf8 = false;       // the locale's character set is UTF-8
  bool nocolour = false;   // NO_COLOR is set and not empty
  bool gnuscreen = false;  // inside GNU screen (STY)
  bool tmux = false;       // TMUX is set
};

// Reads the environment; sets the locale's character set (LC_CTYPE only)
// for the rest of the run.
termenv readtermenv();

// The terminal without its colours: the fields stand out in reverse
// video, the rest in the terminal's own colours.
void dropcolours(termcaps& caps) noexcept;

// The look: the theme named (on the command line or in the settings) by
// its name, "classic" or "terminal"; none named: `terminal` where the user
// asks for no colour (no-color.org), else `classic`.
termtheme choosetheme(std::optional<std::string_view> named, const termenv& env) noexcept;

// Whether a clipboard sequence reaches the terminal the user sees: GNU
// screen keeps it for its own terminal, a tmux inside it passes it on.
bool clipboardpasses(const termenv& env) noexcept;

}  // namespace quintaro
