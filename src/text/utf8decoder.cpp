#include "text/utf8decoder.h"

namespace quintaro {

utf8decoder::step utf8decoder::feed(std::uint8_t b) noexcept {
  if (left_ > 0) {
    if (b < low_ || b > high_) {
      left_ = 0;
      return step::again;
    }
    char_ = (char_ << 6) | (b & 0x3Fu);
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ > 0 ? step::more : step::done;
  }
  low_ = 0x80;
  high_ = 0xBF;
  if (b < 0x80) {
    char_ = b;
    return step::done;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    left_ = 1;
    char_ = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    left_ = 2;
    char_ = b & 0x0Fu;
    if (b == 0xE0) low_ = 0xA0;   // no overlong forms
    if (b == 0xED) high_ = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    left_ = 3;
    char_ = b & 0x07u;
    if (b == 0xF0) low_ = 0x90;
    if (b == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
  } else {
    return step::dropped;  // a continuation byte, C0, C1 or F5 and up
  }
  return step::more;
}

}  // namespace quintaro
