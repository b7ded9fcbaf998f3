/*
 * Quotes text for a message byte by byte, so the bytes of a UTF-8 letter outside ASCII come out as
 * escapes.
 */
#include "text/quoted.h"

namespace quintaro {

std::string quoted(std::string_view text, std::size_t shown) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A backslash becomes \x5c, so every \x in the result marks an escaped byte.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (text.size() > shown) out += "...";
  out += "'";
  return out;
}

}  // namespace quintaro
