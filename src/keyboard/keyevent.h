#pragma once

#include <cstdint>

namespace quintaro {

// The 26 kinds of key event. `break` and `char` clash with C++ keywords and
// carry a trailing underscore.
enum class keykind : std::uint8_t {
  cr = 1,
  esc,
  break_,
  tab,
  btab,
  del,
  bdel,
  ctrlbdel,
  ins,
  end,
  home,
  fkey,
  up,
  down,
  left,
  right,
  ctrlleft,
  ctrlright,
  ctrlend,
  ctrlhome,
  pgup,
  pgdn,
  ctrlpgup,
  ctrlpgdn,
  char_,
  otherspec,
};

// One decoded key press. `payload` is the function key number for fkey, the
// character code for char_, and 0 for every other kind, so equality of whole
// values is the equality of events.
struct keyevent {
  keykind kind = keykind::otherspec;
  std::uint8_t payload = 0;

  static constexpr keyevent of(keykind k) noexcept { return {k, 0}; }
  static constexpr keyevent fkey(int n) noexcept {
    return {keykind::fkey, static_cast<std::uint8_t>(n)};
  }
  static constexpr keyevent character(std::uint8_t c) noexcept { return {keykind::char_, c}; }

  friend constexpr bool operator==(const keyevent&, const keyevent&) = default;
};

}  // namespace quintaro
