#include "keyboard/readkey.h"

namespace quintaro {

std::optional<keyevent> readkey(console& con) {
  const auto code = con.getkeybyte();
  if (!code) return std::nullopt;
  return decodekey(con, *code);
}

std::optional<keyevent> decodekey(console& con, std::uint8_t code) {
  switch (code) {
    case 0: {
      const auto extended = con.getkeybyte();
      if (!extended) return std::nullopt;
      return decodeextkey(*extended);
    }
    case 13:
      return keyevent::of(keykind::cr);
    case 27:
      return keyevent::of(keykind::esc);
    case 3:
      return keyevent::of(keykind::break_);
    case 9:
      return keyevent::of(keykind::tab);
    case 8:
      return keyevent::of(keykind::bdel);
    case 127:
      return keyevent::of(keykind::ctrlbdel);
    default:
      return keyevent::character(code);
  }
}

keyevent decodeextkey(std::uint8_t code) noexcept {
  switch (code) {
    case 15:
      return keyevent::of(keykind::btab);
    case 83:
      return keyevent::of(keykind::del);
    case 82:
      return keyevent::of(keykind::ins);
    case 72:
      return keyevent::of(keykind::up);
    case 80:
      return keyevent::of(keykind::down);
    case 75:
      return keyevent::of(keykind::left);
    case 77:
      return keyevent::of(keykind::right);
    case 73:
      return keyevent::of(keykind::pgup);
    case 81:
      return keyevent::of(keykind::pgdn);
    case 79:
      return keyevent::of(keykind::end);
    case 71:
      return keyevent::of(keykind::home);
    case 115:
      return keyevent::of(keykind::ctrlleft);
    case 116:
      return keyevent::of(keykind::ctrlright);
    case 117:
      return keyevent::of(keykind::ctrlend);
    case 118:
      return keyevent::of(keykind::ctrlpgdn);
    case 119:
      return keyevent::of(keykind::ctrlhome);
    case 132:
      return keyevent::of(keykind::ctrlpgup);
    default:
      break;
  }
  // F1-F10 and the code after them, then Shift-F1 to Ctrl-F10: 69 and 84 both give 11.
  if (code >= 59 && code <= 69) return keyevent::fkey(code - 58);
  if (code >= 84 && code <= 103) return keyevent::fkey(code - 73);
  return keyevent::of(keykind::otherspec);
}

}  // namespace quintaro
