#include "text/utf8text.h"

#include <cstddef>
#include <cstdint>

#include "text/cp437.h"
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

std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII keeps its byte, controls included, as a code page 437 file has
    // it; a run of it is copied at once.
    std::size_t end = pos;
    while (end < utf8.size() && static_cast<std::uint8_t>(utf8[end]) < 0x80) ++end;
    if (end > pos) {
      out.append(utf8, pos, end - pos);
      pos = end;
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
      ++i;
      continue;
    }
    out.append(line.substr(i, c->size));
    i += c->size;
  }
  return out;
}

}  // namespace quintaro
