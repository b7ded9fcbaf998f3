#include "text/utf8tocp437.h"

#include <cstddef>
#include <cstdint>

#include "text/cp437.h"
#include "text/utf8text.h"

namespace quintaro {

std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Box drawing comes in runs of one character: its bytes and its code
  // page 437 byte are kept, and the same bytes again are the same character.
  std::string_view lastbytes;
  char lastcode = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII keeps its byte, controls included, as a code page 437 file has
    // it; a run of it is copied at once.
    const std::size_t end = asciiend(utf8, pos);
    if (end > pos) {
      out.append(utf8, pos, end - pos);
      pos = end;
      continue;
    }
    if (!lastbytes.empty() && utf8.substr(pos, lastbytes.size()) == lastbytes) {
      out += lastcode;
      pos += lastbytes.size();
      continue;
    }
    const auto d = decodeutf8(utf8, pos);
    if (!d) return char32_t{0xFFFD};
    const auto code = unicodetocp437(d->ch);
    if (!code) return d->ch;
    lastbytes = utf8.substr(pos, d->size);
    lastcode = static_cast<char>(*code);
    out += lastcode;
    pos += d->size;
  }
  return out;
}

}  // namespace quintaro
