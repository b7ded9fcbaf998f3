#include "text/utf8tocp437.h"

#include <cstddef>
#include <cstdint>

#include "text/cp437.h"
#include "text/utf8text.h"

namespace quintaro {

std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII keeps its byte, controls included, as a code page 437 file has it.
    if (static_cast<std::uint8_t>(utf8[pos]) < 0x80) {
      out += utf8[pos++];
      continue;
    }
    const auto d = decodeutf8(utf8, pos);
    if (!d) return char32_t{0xFFFD};
    pos += d->size;
    const auto code = unicodetocp437(d->ch);
    if (!code) return d->ch;
    out += static_cast<char>(*code);
  }
  return out;
}

}  // namespace quintaro
