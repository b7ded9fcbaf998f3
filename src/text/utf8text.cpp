#include "text/utf8text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/utf8decoder.h"

namespace quintaro {

void appendutf8(char32_t ch, std::string& out) {
  // Built apart and added at once: one append, not one a byte.
  char bytes[4];
  std::size_t n = 0;
  auto put = [&](unsigned v) { bytes[n++] = static_cast<char>(v); };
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
  out.append(bytes, n);
}

std::optional<utf8char> decodeutf8(std::string_view s, std::size_t pos) noexcept {
  // utf8decoder's rules over a whole character at once: this runs for
  // every character of a form file.
  if (pos >= s.size()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  if (lead < 0x80) return utf8char{lead, 1};
  const auto start = utf8lead(lead);
  if (!start) return std::nullopt;  // a continuation byte, C0, C1 or F5 and up
  const auto size = static_cast<std::size_t>(start->size);
  char32_t ch = start->bits;
  std::uint8_t low = start->low;
  std::uint8_t high = start->high;
  if (s.size() - pos < size) return std::nullopt;  // cut short
  for (std::size_t i = 1; i < size; ++i) {
    const auto b = static_cast<std::uint8_t>(s[pos + i]);
    if (b < low || b > high) return std::nullopt;
    ch = (ch << 6) | (b & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return utf8char{ch, size};
}

std::size_t asciiend(std::string_view text, std::size_t pos) noexcept {
  // Eight bytes a step: a form file is mostly ASCII.
  constexpr std::uint64_t highbits = 0x8080808080808080u;
  while (text.size() - pos >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & highbits) != 0) break;
    pos += 8;
  }
  while (pos < text.size() && static_cast<std::uint8_t>(text[pos]) < 0x80) ++pos;
  return pos;
}

bool ismultibyteutf8(std::string_view text) noexcept {
  bool multibyte = false;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII, most of a form file, without the decoder.
    pos = asciiend(text, pos);
    if (pos == text.size()) break;
    const auto d = decodeutf8(text, pos);
    if (!d) return false;
    multibyte = multibyte || d->size > 1;
    pos += d->size;
  }
  return multibyte;
}

}  // namespace quintaro
