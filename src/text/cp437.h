#pragma once

#include <cstdint>
#include <optional>

namespace quintaro {

// The glyph a PC showed for a code page 437 byte, including 1-31 and 127.
// Code 0 shows as a blank.
char32_t cp437tounicode(std::uint8_t code) noexcept;
// The code page 437 byte of a Unicode character; none when it has none.
std::optional<std::uint8_t> unicodetocp437(char32_t ch) noexcept;
// A visible printable ASCII stand-in for terminals without UTF-8.
char cp437toascii(std::uint8_t code) noexcept;

}  // namespace quintaro
