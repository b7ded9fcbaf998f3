#include "text/utf8text.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8decoder.h"

namespace quintaro {

void appendutf8(char32_t ch, std::string& out) {
  auto put = [&](unsigned v) { out += static_cast<char>(v); };
  const auto c = static_cast<unsigned>(ch);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::optional<utf8char> decodeutf8(std::string_view s, std::size_t pos) noexcept {
  utf8decoder d;
  for (std::size_t i = pos; i < s.size(); ++i) {
    switch (d.feed(static_cast<std::uint8_t>(s[i]))) {
      case utf8decoder::step::more:
        continue;
      case utf8decoder::step::done:
        return utf8char{d.value(), i - pos + 1};
      case utf8decoder::step::dropped:
      case utf8decoder::step::again:
        return std::nullopt;
    }
  }
  return std::nullopt;  // cut short
}

bool ismultibyteutf8(std::string_view text) noexcept {
  bool multibyte = false;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII, most of a form file, without the decoder.
    if (static_cast<std::uint8_t>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const auto d = decodeutf8(text, pos);
    if (!d) return false;
    multibyte = multibyte || d->size > 1;
    pos += d->size;
  }
  return multibyte;
}

}  // namespace quintaro
