/*
 * Lets GoogleTest print a keyevent readably in a failure message. It finds PrintTo by
 * argument-dependent lookup, so the function must stay in the event's own namespace.
 */
#pragma once

#include <array>
#include <ostream>
#include <string_view>

#include "keyboard/keyevent.h"

// How a failing test shows a key event: its kind by name, and its payload.
namespace quintaro {

static_assert(static_cast<int>(keykind::otherspec) == 26, "the names below follow keykind");

inline std::string_view kindname(keykind k) {
  static constexpr std::array<std::string_view, 26> names = {
      "cr",       "esc",      "break_",   "tab",       "btab",     "del",      "bdel",
      "ctrlbdel", "ins",      "end",      "home",      "fkey",     "up",       "down",
      "left",     "right",    "ctrlleft", "ctrlright", "ctrlend",  "ctrlhome", "pgup",
      "pgdn",     "ctrlpgup", "ctrlpgdn", "char_",     "otherspec"};
  // A value numbered below cr wraps to a huge std::size_t, so the single bound test catches both
  // ends.
  const auto i = static_cast<std::size_t>(k) - static_cast<std::size_t>(keykind::cr);
  return i < names.size() ? names[i] : "<no kind>";
}

inline void PrintTo(const keyevent& k, std::ostream* out) {
  *out << "keyevent{" << kindname(k.kind);
  if (k.kind == keykind::fkey) *out << " " << static_cast<int>(k.payload);
  if (k.kind == keykind::char_) {
    *out << " " << static_cast<int>(k.payload);
    // Payload 65 prints as 65 'A', while 10 prints as the number alone, which keeps raw control
    // bytes out of the output.
    if (k.payload >= 0x20 && k.payload < 0x7F) *out << " '" << static_cast<char>(k.payload) << "'";
  }
  if (k.kind != keykind::fkey && k.kind != keykind::char_ && k.payload != 0)
    *out << " payload " << static_cast<int>(k.payload);
  *out << "}";
}

}  // namespace quintaro
