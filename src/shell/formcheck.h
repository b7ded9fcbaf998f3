#pragma once

#include <optional>
#include <string>

namespace quintaro {

// Checks, without a terminal, that a form file would run: everything a run
// stops on before the first key (the loader's errors, no windowsize or no
// field record, a window off the screen, a field or fixed text outside the
// window, a run-time error in the first painting). None when it would run;
// otherwise one line, "NAME:LINE: reason" (or "NAME: reason" when no line
// is to blame).
std::optional<std::string> checkform(const std::string& filename);

}  // namespace quintaro
