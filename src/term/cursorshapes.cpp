#include "term/cursorshapes.h"

namespace quintaro {

void cursorshapes::setup(const termcaps& caps) {
  askable_ = caps.decscusr;
  cnorm_ = caps.cnorm;
  fallbackblock_ = caps.blockcursor;
  fallbacklinecursor_ = caps.linecursor;
}

std::string cursorshapes::ask() {
  if (!askable_) return {};
  deadline_ = clock::now() + wait;
  return "\x1bP$q q\x1b\\";
}

std::optional<cursorshapes::learnt> cursorshapes::learn(std::optional<int> style,
                                                        clock::time_point now) {
  if (style) {
    deadline_.reset();
    // DECSCUSR: 0 and the odd styles blink, the even ones are steady.
    const bool blinks = *style == 0 || *style % 2 == 1;
    // Exactly that style at the end, at a suspend and in an emergency.
    return learnt{blinks ? "\x1b[1 q" : "\x1b[2 q", blinks ? "\x1b[3 q" : "\x1b[4 q",
                  cnorm_ + "\x1b[" + std::to_string(*style) + " q"};
  }
  if (deadline_ && now >= *deadline_) {
    // No answer: the shapes of a terminal that cannot be asked.
    deadline_.reset();
    return learnt{fallbackblock_, fallbacklinecursor_, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace quintaro
