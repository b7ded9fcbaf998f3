#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "term/termcaps.h"

namespace quintaro {

// The cursor's style as the program learns it: the question (DECRQSS) goes
// out with the first picture. Answered in time, the answer gives the form's
// two shapes (an underline in overwrite, a bar in insert) in the terminal's
// own blinking, and what gives the terminal
// exactly that style back at the end. Not answered in time, the shape is
// never changed in the run: what cannot be given back is not changed.
class cursorshapes {
 public:
  using clock = std::chrono::steady_clock;

  // How long the terminal may take to say its cursor style.
  static constexpr std::chrono::milliseconds wait{500};
  // The longest a way out waits after the last key for an answer still
  // owed, so that it never reaches the shell.
  static constexpr std::chrono::milliseconds owedatexit{100};

  // For the terminal described by `caps`.
  void setup(const termcaps& caps);
  // The question to send now, empty where the terminal cannot be asked; the
  // wait for its answer starts.
  std::string ask();
  // What switches the cursor mode off while no answer is known: the
  // cursor made visible, its shape untouched.
  const std::string& offunanswered() const noexcept { return cnorm_; }
  // Until when the answer is waited for; none when it is not.
  std::optional<clock::time_point> deadline() const noexcept {
    return state_ == state::asked ? std::optional(deadline_) : std::nullopt;
  }
  // Whether the answer is still owed at `now`.
  bool owed(clock::time_point now) const noexcept {
    return state_ == state::asked && now < deadline_;
  }
  // Until when a way out waits for an owed answer: 100 ms after the last
  // key (or the question), never past the deadline; none when none is owed.
  std::optional<clock::time_point> owedtill(clock::time_point lastkey,
                                            clock::time_point now) const noexcept;

  // What the cursor is given once learnt: its two shapes, and what
  // switches the cursor mode off.
  struct learnt {
    std::string block, line, off;
  };
  // From the style the terminal reported (none: no answer yet) at `now`;
  // none while nothing is learnt, and for ever once the wait was given up
  // (an answer after that is taken and ignored).
  std::optional<learnt> learn(std::optional<int> style, clock::time_point now);

 private:
  enum class state : std::uint8_t { notasked, asked, answered, gaveup };
  state state_ = state::notasked;
  clock::time_point askedat_{}, deadline_{};
  bool askable_ = false;
  std::string cnorm_;
};

}  // namespace quintaro
