/*
 * Copies a line of UTF-8, writing control characters and undecodable bytes as \xNN.
 */
#include "text/terminalsafe.h"

#include <cstddef>

#include "text/utf8text.h"

namespace quintaro {

std::string terminalsafe(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = decodeutf8(line, i);
    // C0 controls, DEL and the C1 controls U+0080 to U+009F.
    if (!c || c->ch < 0x20 || (c->ch >= 0x7F && c->ch < 0xA0)) {
      static constexpr char hex[] = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(line[i]);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
      // Decoding resumes one byte on, even after a longer control: U+0085 (C2 85) becomes
      // \xc2\x85, since 85 alone does not decode.
      ++i;
      continue;
    }
    out.append(line.substr(i, c->size));
    i += c->size;
  }
  return out;
}

}  // namespace quintaro
