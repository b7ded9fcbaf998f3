#pragma once

#include <cstdint>

namespace quintaro {

// One key as the PC keyboard delivers it: an ordinary byte, or an extended
// code that goes out as 0 followed by the code.
struct pckey {
  std::uint8_t code = 0;
  bool extended = false;

  static constexpr pckey byte(std::uint8_t c) noexcept { return {c, false}; }
  static constexpr pckey ext(std::uint8_t c) noexcept { return {c, true}; }
  friend constexpr bool operator==(const pckey&, const pckey&) = default;
};

// The bytes of ordinary keys that mean more than their character.
namespace pcbyte {
inline constexpr std::uint8_t ctrlc = 3, backspace = 8, tab = 9, enter = 13, ctrlp = 16, ctrlz = 26,
                              esc = 27, ctrlbackspace = 127;
}

// The PC's extended key codes. F1 to F10, their Shift-, Ctrl- and Alt-
// forms follow each other in rows of ten; so do Alt and the arrows' block.
namespace pcext {
inline constexpr std::uint8_t ctrlat = 3, btab = 15;
inline constexpr std::uint8_t f1 = 59, f10 = 68, home = 71, up = 72, pgup = 73, left = 75,
                              right = 77, end = 79, down = 80, pgdn = 81, ins = 82, del = 83;
inline constexpr std::uint8_t shiftf1 = 84, shiftf10 = 93, ctrlf1 = 94, ctrlf10 = 103, altf1 = 104,
                              altf10 = 113;
inline constexpr std::uint8_t ctrlleft = 115, ctrlright = 116, ctrlend = 117, ctrlpgdn = 118,
                              ctrlhome = 119, ctrlpgup = 132;
inline constexpr std::uint8_t f11 = 133, f12 = 134, shiftf11 = 135, shiftf12 = 136, ctrlf11 = 137,
                              ctrlf12 = 138, altf11 = 139, altf12 = 140;
inline constexpr std::uint8_t ctrlup = 141, ctrldown = 145, ctrlins = 146, ctrldel = 147,
                              ctrltab = 148;
inline constexpr std::uint8_t althome = 151, altup = 152, altpgup = 153, altleft = 155,
                              altright = 157, altend = 159, altdown = 160, altpgdn = 161,
                              altins = 162, altdel = 163, alttab = 165;
}  // namespace pcext

}  // namespace quintaro
