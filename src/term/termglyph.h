#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace quintaro {

// What the terminal is sent for one code page 437 byte.
struct glyph {
  char32_t ch = U' ';
  // `ch` is a letter of the terminal's line-drawing set (as in its acsc
  // capability), to be drawn in the alternate character set.
  bool linedraw = false;
  friend bool operator==(const glyph&, const glyph&) = default;
};

// The glyph of every code page 437 byte: the PC's own picture where
// `shows` says the terminal's character set has it (in a UTF-8 locale,
// all of them), else a line-drawing character for frames and a few symbols
// when `acsletters` (the letters the terminal can draw from its alternate
// set) has one, else a visible ASCII stand-in. Never a control character,
// whatever the byte or `shows` say.
using glyphset = std::array<glyph, 256>;
glyphset makeglyphs(const std::function<bool(char32_t)>& shows, std::string_view acsletters);

// The letters of the alternate set in a terminfo acsc string (its pairs
// are the letter, then what the terminal sends for it).
std::string acslettersof(std::string_view acsc);

}  // namespace quintaro
