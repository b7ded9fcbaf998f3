/*
 * Maps text byte by byte through the glyph tables, so a line feed (10) leaves as a picture or '#',
 * not a break.
 */
#include "text/exporttext.h"

#include <cstdint>

#include "text/cp437.h"
#include "text/utf8text.h"

namespace quintaro {

std::string exporttext(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (utf8)
      appendutf8(cp437tounicode(code), out);
    else
      out += cp437toascii(code);
  }
  return out;
}

}  // namespace quintaro
