/*
 * Makes text printable by writing unwanted bytes as \x and two hex digits: quoted keeps only
 * ASCII, terminalsafe also keeps valid UTF-8.
 */
#include "console/quoted.h"

#include "console/utf8text.h"

namespace quintaro {

namespace {

void hexbyte(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[c >> 4];
  out += hex[c & 15];
}

}  // namespace

std::string quoted(std::string_view text, std::size_t shown) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, as \x5c, so a \x in the result always starts an escape.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      hexbyte(out, c);
    }
  }
  if (text.size() > shown) out += "...";
  out += "'";
  return out;
}

std::string terminalsafe(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = decodeutf8(line, i);
    // C0 controls, DEL and the C1 controls U+0080 to U+009F.
    if (!c || c->ch < 0x20 || (c->ch >= 0x7F && c->ch < 0xA0)) {
      // Only one byte is consumed, so decoding resumes at the very next one after malformed input.
      hexbyte(out, static_cast<unsigned char>(line[i]));
      ++i;
      continue;
    }
    out.append(line.substr(i, c->size));
    i += c->size;
  }
  return out;
}

}  // namespace quintaro
