#include "text/utf8tocp437.h"

#include <cstddef>
#include <cstdint>

#include "text/cp437.h"
#include "text/utf8text.h"

namespace quintaro {

std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char32_t lastch = 0;  // ASCII, which never reaches the lookup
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
    const auto d = decodeutf8(utf8, pos);
    if (!d) return char32_t{0xFFFD};
    pos += d->size;
    // Box drawing comes in runs of one character: its byte is kept.
    if (d->ch != lastch) {
      const auto code = unicodetocp437(d->ch);
      if (!code) return d->ch;
      lastch = d->ch;
      lastcode = static_cast<char>(*code);
    }
    out += lastcode;
  }
  return out;
}

}  // namespace quintaro
