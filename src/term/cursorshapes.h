#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "term/termcaps.h"

namespace quintaro {

// The cursor's style as the program learns it: the question (DECRQSS) goes
// out with the first picture; the answer gives the form's two shapes in the
// terminal's own blinking, and what gives the terminal exactly that style
// back at the end.
class cursorshapes {
 public:
  using clock = std::chrono::steady_clock;

  // How long the terminal may take to say its cursor style before the
  // program gives its cursor the shapes of a terminal that cannot be asked.
  // Over a slow link the answer may come later; it is taken then too.
  static constexpr std::chrono::milliseconds wait{500};

  // For the terminal described by `caps`.
  void setup(const termcaps& caps);
  // The question to send now, empty where the terminal cannot be asked; the
  // wait for its answer starts.
  std::string ask();
  // Until when the answer is waited for; none when it is not.
  std::optional<clock::time_point> deadline() const noexcept { return deadline_; }

  // What the cursor is given once learnt: its two shapes, and, when the
  // terminal said its style, what switches the cursor mode off.
  struct learnt {
    std::string block, line;
    std::optional<std::string> off;
  };
  // From the style the terminal reported (none: no answer yet) at `now`;
  // none while nothing is learnt.
  std::optional<learnt> learn(std::optional<int> style, clock::time_point now);

 private:
  std::optional<clock::time_point> deadline_;
  bool askable_ = false;
  std::string cnorm_;
  std::string fallbackblock_, fallbacklinecursor_;
};

}  // namespace quintaro
