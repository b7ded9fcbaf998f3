#pragma once

#include <cstdint>

namespace quintaro {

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
