#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/termcaps.h"

namespace quintaro {

// Every mode the program switches the terminal into, in the one place that
// switches them: on at start and at a resume, off again (in the reverse
// order) at the end, at a suspend and in the emergency restore.
class termmodes {
 public:
  struct mode {
    std::string name;
    std::string on;
    std::string off;
  };

  // The modes for this terminal. `gnuscreen`: the program runs inside GNU
  // screen, which holds a lone Esc back for as long as mouse reporting is
  // on, so clicks are not asked for there.
  static termmodes choose(const termcaps& caps, std::string_view termname, bool gnuscreen);

  // A mode switched on after those already there.
  void add(std::string name, std::string on, std::string off);
  // What switches a mode off, learnt once the program runs.
  void setoff(std::string_view name, std::string off);

  // What switches all of them on, and all of them off.
  std::string enter() const;
  std::string leave() const;

 private:
  std::vector<mode> modes_;
};

// The names of the modes.
namespace modename {
inline constexpr std::string_view alternatescreen = "alternate screen";
inline constexpr std::string_view linedrawing = "line drawing";
inline constexpr std::string_view keypad = "keypad";
inline constexpr std::string_view mouse = "mouse";
inline constexpr std::string_view paste = "bracketed paste";
inline constexpr std::string_view cursor = "cursor";
inline constexpr std::string_view colours = "colours";
}  // namespace modename

}  // namespace quintaro
