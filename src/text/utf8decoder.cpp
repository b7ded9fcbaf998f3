/*
 * Keeps a half-read character between calls, so input may arrive split at any byte; a byte outside
 * the current bounds discards what was gathered.
 */
#include "text/utf8decoder.h"

namespace quintaro {

utf8decoder::step utf8decoder::feed(std::uint8_t b) noexcept {
  if (left_ > 0) {
    if (b < low_ || b > high_) {
      left_ = 0;
      return step::again;
    }
    char_ = (char_ << 6) | (b & 0x3Fu);
    // Only the second byte can have narrower bounds (A0 to BF after E0); later ones take the full
    // range.
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ > 0 ? step::more : step::done;
  }
  if (b < 0x80) {
    char_ = b;
    return step::done;
  }
  const auto start = utf8lead(b);
  if (!start) return step::dropped;  // a continuation byte, C0, C1 or F5 and up
  left_ = start->size - 1;
  char_ = start->bits;
  low_ = start->low;
  high_ = start->high;
  return step::more;
}

}  // namespace quintaro
