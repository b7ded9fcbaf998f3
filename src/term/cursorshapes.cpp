#include "term/cursorshapes.h"

#include <algorithm>

namespace quintaro {

void cursorshapes::setup(const termcaps& caps) {
  askable_ = caps.decscusr;
  cnorm_ = caps.cnorm;
}

std::string cursorshapes::ask() {
  if (!askable_) return {};
  state_ = state::asked;
  askedat_ = clock::now();
  deadline_ = askedat_ + wait;
  return "\x1bP$q q\x1b\\";
}

std::optional<cursorshapes::clock::time_point> cursorshapes::owedtill(
    clock::time_point lastkey, clock::time_point now) const noexcept {
  if (!owed(now)) return std::nullopt;
  const clock::time_point until = std::min(deadline_, std::max(lastkey, askedat_) + owedatexit);
  if (until <= now) return std::nullopt;
  return until;
}

std::optional<cursorshapes::learnt> cursorshapes::learn(std::optional<int> style,
                                                        clock::time_point now) {
  if (state_ != state::asked) return std::nullopt;
  if (style) {
    state_ = state::answered;
    // DECSCUSR: 0 and the odd styles blink, the even ones are steady. An
    // underline for overwrite and a bar for insert: thin, so that the
    // cursor's cell shows its own colours under them; a block would cover
    // it in the terminal's cursor colour.
    const bool blinks = *style == 0 || *style % 2 == 1;
    // Exactly that style at the end, at a suspend and in an emergency.
    return learnt{blinks ? "\x1b[3 q" : "\x1b[4 q", blinks ? "\x1b[5 q" : "\x1b[6 q",
                  cnorm_ + "\x1b[" + std::to_string(*style) + " q"};
  }
  if (now >= deadline_) state_ = state::gaveup;
  return std::nullopt;
}

}  // namespace quintaro
