#pragma once

#include <cstdio>
#include <ostream>

#include "console/console.h"
#include "console/pckey.h"
#include "console/screen.h"

// How a failing test shows the console's small values: by their parts, not
// as raw bytes.
namespace quintaro {

namespace printing {
inline void hex(std::uint8_t b, std::ostream* out) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  *out << text;
}
// A character code, with its character when it is printable ASCII.
inline void character(std::uint8_t b, std::ostream* out) {
  hex(b, out);
  if (b >= 0x20 && b < 0x7F) *out << " '" << static_cast<char>(b) << "'";
}
}  // namespace printing

inline void PrintTo(const cell& c, std::ostream* out) {
  *out << "cell{";
  printing::character(c.ch, out);
  *out << ", attr ";
  printing::hex(c.attr, out);
  *out << "}";
}

inline void PrintTo(const windowpos& p, std::ostream* out) {
  *out << "windowpos{row " << p.row << ", col " << p.col << "}";
}

inline void PrintTo(const screenpos& p, std::ostream* out) {
  *out << "screenpos{row " << p.row << ", col " << p.col << "}";
}

inline void PrintTo(const pckey& k, std::ostream* out) {
  *out << (k.extended ? "pckey{extended " : "pckey{byte ");
  if (k.extended)
    printing::hex(k.code, out);
  else
    printing::character(k.code, out);
  *out << "}";
}

}  // namespace quintaro
