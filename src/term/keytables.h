#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "console/pckey.h"

namespace quintaro {

// What the key strings of the terminals the program knows stand for: xterm
// (both cursor key modes and the modifier forms), tmux and screen, the
// Linux console and rxvt.

// The key a whole escape sequence, from its Esc, stands for; none when it
// is no key the tables know.
std::optional<pckey> builtinkey(std::string_view seq);

// The Alt form of a key, which rxvt and screen send as Esc and the key.
std::optional<pckey> altform(pckey key);

// Whether the escape sequence opens one of the terminal strings that are no
// keys (OSC, DCS, APC, PM, SOS: to BEL or ST): the parser drops them whole.
bool opensstring(std::string_view seq);

// The cursor style (DECSCUSR 0 to 6) in the body of the terminal's reply to
// the question for it (DECRQSS): "1$r" then the style and " q"; none for
// any other body, a refusal ("0$r") included.
std::optional<int> cursorstylereply(std::string_view body);

// The terminfo capabilities that name keys the parser should learn from the
// terminal's own entry (F11 and up are left out: their meaning differs
// between terminals, and the built-in tables know them).
struct terminfokey {
  const char* capname;
  pckey key;
};
std::span<const terminfokey> terminfokeys() noexcept;

}  // namespace quintaro
