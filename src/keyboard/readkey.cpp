/*
 * Turns the console's key bytes into key events. A press is one byte, or a 0 followed by an
 * extended code: readkey fetches the first byte, decodekey maps it and, after a 0, reads the
 * second one for decodeextkey. None comes back only where the console gave no byte, since an
 * unknown code still makes an event.
 */
#include "keyboard/readkey.h"

#include "console/pckey.h"

namespace quintaro {

std::optional<keyevent> readkey(console& con) {
  const auto code = con.getkeybyte();
  if (!code) return std::nullopt;
  return decodekey(con, *code);
}

std::optional<keyevent> readwindowkey(console& con) {
  for (;;) {
    // Pastes, copy requests and clicks are looked for only once keywaiting reports something, and
    // before readkey, which would otherwise ask for a byte while one of them is pending.
    if (!con.keywaiting()) {
      con.idle();
      continue;
    }
    if (con.takepaste() || con.takecopyrequest()) continue;
    if (con.clickwaiting()) {
      con.takeclick();
      continue;
    }
    return readkey(con);
  }
}

std::optional<keyevent> decodekey(console& con, std::uint8_t code) {
  switch (code) {
    case 0: {
      // The second byte is taken here, so a caller that hands over a 0 must not have read it
      // already.
      const auto extended = con.getkeybyte();
      if (!extended) return std::nullopt;
      return decodeextkey(*extended);
    }
    case pcbyte::enter:
      return keyevent::of(keykind::cr);
    case pcbyte::esc:
      return keyevent::of(keykind::esc);
    case pcbyte::ctrlc:
      return keyevent::of(keykind::break_);
    case pcbyte::tab:
      return keyevent::of(keykind::tab);
    case pcbyte::backspace:
      return keyevent::of(keykind::bdel);
    case pcbyte::ctrlbackspace:
      return keyevent::of(keykind::ctrlbdel);
    default:
      // Control bytes without a case of their own end up here as well and become characters with
      // their own code.
      return keyevent::character(code);
  }
}

keyevent decodeextkey(std::uint8_t code) noexcept {
  switch (code) {
    case pcext::btab:
      return keyevent::of(keykind::btab);
    case pcext::del:
      return keyevent::of(keykind::del);
    case pcext::ins:
      return keyevent::of(keykind::ins);
    case pcext::up:
      return keyevent::of(keykind::up);
    case pcext::down:
      return keyevent::of(keykind::down);
    case pcext::left:
      return keyevent::of(keykind::left);
    case pcext::right:
      return keyevent::of(keykind::right);
    case pcext::pgup:
      return keyevent::of(keykind::pgup);
    case pcext::pgdn:
      return keyevent::of(keykind::pgdn);
    case pcext::end:
      return keyevent::of(keykind::end);
    case pcext::home:
      return keyevent::of(keykind::home);
    case pcext::ctrlleft:
      return keyevent::of(keykind::ctrlleft);
    case pcext::ctrlright:
      return keyevent::of(keykind::ctrlright);
    case pcext::ctrlend:
      return keyevent::of(keykind::ctrlend);
    case pcext::ctrlpgdn:
      return keyevent::of(keykind::ctrlpgdn);
    case pcext::ctrlhome:
      return keyevent::of(keykind::ctrlhome);
    case pcext::ctrlpgup:
      return keyevent::of(keykind::ctrlpgup);
    default:
      break;
  }
  // F1-F10 and the code after them, then Shift-F1 to Ctrl-F10: the code
  // after F10 and Shift-F1 both give 11.
  if (code >= pcext::f1 && code <= pcext::f10 + 1) return keyevent::fkey(code - pcext::f1 + 1);
  // Counted on from 11: the fifth code from shiftf1 gives 4 + 11 = 15.
  if (code >= pcext::shiftf1 && code <= pcext::ctrlf10)
    return keyevent::fkey(code - pcext::shiftf1 + 11);
  return keyevent::of(keykind::otherspec);
}

}  // namespace quintaro
