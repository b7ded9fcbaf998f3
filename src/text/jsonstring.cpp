/*
 * Writes the quoted string in one pass over the bytes, appending after whatever `out` already
 * holds.
 */
#include "text/jsonstring.h"

namespace quintaro {

void jsonutf8(std::string_view utf8, std::string& out) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would compare below 32 and be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32) {
      out += "\\u00";
      // Byte 0x1f gives "1", then "f".
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace quintaro
