#pragma once

#include <cstdint>
#include <optional>

namespace quintaro {

// What a lead byte begins: the character's length in bytes, the lead's own
// bits of it, and the bounds of the byte after the lead (no overlong forms,
// no surrogates, nothing above U+10FFFF); none for a byte that begins no
// character of two or more bytes (ASCII, a continuation byte, C0, C1, F5
// and up).
struct utf8start {
  int size;
  char32_t bits;
  std::uint8_t low, high;
};
constexpr std::optional<utf8start> utf8lead(std::uint8_t b) noexcept {
  if (b >= 0xC2 && b <= 0xDF) return utf8start{2, b & 0x1Fu, 0x80, 0xBF};
  if (b >= 0xE0 && b <= 0xEF)
    return utf8start{3, b & 0x0Fu, b == 0xE0 ? std::uint8_t{0xA0} : std::uint8_t{0x80},
                     b == 0xED ? std::uint8_t{0x9F} : std::uint8_t{0xBF}};
  if (b >= 0xF0 && b <= 0xF4)
    return utf8start{4, b & 0x07u, b == 0xF0 ? std::uint8_t{0x90} : std::uint8_t{0x80},
                     b == 0xF4 ? std::uint8_t{0x8F} : std::uint8_t{0xBF}};
  return std::nullopt;
}

// Decodes UTF-8 one byte at a time, accepting only the well-formed forms:
// no overlong forms, no surrogates, nothing above U+10FFFF.
class utf8decoder {
 public:
  enum class step {
    more,     // the byte is part of a character still unfinished
    done,     // a character is complete: `value`
    dropped,  // the byte starts no character and is used up
    again,    // the character so far is malformed and forgotten; the byte
              // is no part of it and must be looked at afresh
  };

  step feed(std::uint8_t b) noexcept;
  char32_t value() const noexcept { return char_; }
  // Whether a character is begun and unfinished.
  bool pending() const noexcept { return left_ > 0; }
  void reset() noexcept { left_ = 0; }

 private:
  int left_ = 0;  // continuation bytes still to come
  char32_t char_ = 0;
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // bounds of the next byte
};

}  // namespace quintaro
