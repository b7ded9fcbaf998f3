#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scrhnd/engine.h"

namespace quintaro {

// What the copy leaves on the form window's frame until the next key: the
// program only knows that the terminal was sent the text for its clipboard.
inline constexpr std::string_view copiednote = " copy sent to the terminal ";

// The active field's text as the screen shows it, trailing blanks cut (a
// number result's whole text, formatted, which its cells may show fitted);
// none without an active field.
std::optional<std::string> shownactive(engine& e);

// Puts the active field's shown text on the clipboard and notes it on the
// frame; a bell and a note of why, and false, when the text is empty or the
// display cannot take it.
bool copyactive(engine& e);

}  // namespace quintaro
