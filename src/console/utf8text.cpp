/*
 * Tests UTF-8 text, converts it to code page 437 and escapes it for display, with one strict
 * decoder beneath all three. Each caller walks the text by the size the decoder returns and treats
 * a failed decode in its own way: the test answers false, the conversion gives up with U+FFFD, and
 * the display filter escapes one byte and goes on.
 */
#include "console/utf8text.h"

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"

namespace quintaro {

// `pos` must lie below the size of `s`, because the lead byte is read before any length is
// compared.
std::optional<utf8char> decodeutf8(std::string_view s, std::size_t pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return utf8char{lead, 1};
  std::size_t size = 0;
  char32_t ch = 0;
  // The bounds of the second byte exclude overlong forms, surrogates and
  // everything past U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    ch = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    ch = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    ch = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  if (s.size() - pos < size) return std::nullopt;
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t b = byte(i);
    if (b < low || b > high) return std::nullopt;
    // Only the second byte has narrowed bounds: after E0 it starts at A0, so E0 80 80 is refused,
    // while later bytes take the full 80 to BF.
    low = 0x80;
    high = 0xBF;
    ch = (ch << 6) | (b & 0x3Fu);
  }
  return utf8char{ch, size};
}

bool ismultibyteutf8(std::string_view text) noexcept {
  bool multibyte = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeutf8(text, pos);
    if (!d) return false;
    multibyte = multibyte || d->size > 1;
    pos += d->size;
  }
  return multibyte;
}

std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto d = decodeutf8(utf8, pos);
    if (!d) return char32_t{0xFFFD};
    pos += d->size;
    // ASCII keeps its byte, controls included, as a code page 437 file has it.
    if (d->size == 1) {
      out += static_cast<char>(d->ch);
      continue;
    }
    const auto code = unicodetocp437(d->ch);
    if (!code) return d->ch;
    out += static_cast<char>(*code);
  }
  return out;
}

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
      // Only one byte is passed, even for a decoded control: U+0085, stored as C2 85, comes out as
      // \xc2 and then, as 85 alone does not decode, \x85.
      ++i;
      continue;
    }
    out.append(line.substr(i, c->size));
    i += c->size;
  }
  return out;
}

}  // namespace quintaro
