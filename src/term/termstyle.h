#pragma once

#include <cstdint>

namespace quintaro {

// How many colours the terminal can show the PC attributes with.
enum class colourmode {
  sixteen,  // 16 foreground colours, 8 backgrounds
  eight,    // 8 colours; bright foregrounds become bold
  mono,     // no colour; highlighted cells become reverse video
};

// From the terminal's colour count and colour pair count (0 when it has no
// colour), as its database entry gives them.
colourmode choosecolourmode(int colours, int pairs) noexcept;

// How one PC attribute byte is drawn: terminal colour numbers (ANSI order,
// -1 in mono mode) and video attributes.
struct cellstyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // The foreground is the background: the character cannot be seen, so a
  // blank is drawn instead (which also keeps it hidden without colour).
  bool hidden = false;
  friend bool operator==(const cellstyle&, const cellstyle&) = default;
};

cellstyle stylefor(std::uint8_t attr, colourmode mode) noexcept;

// The terminal colour (ANSI order: red is 1, blue 4) of a PC colour 0-7.
int ansicolour(int pccolour) noexcept;

}  // namespace quintaro
