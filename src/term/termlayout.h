#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace quintaro {

// Rows and columns from the top-left corner.
struct extent {
  int rows = 0;
  int cols = 0;
  friend bool operator==(const extent&, const extent&) = default;
};

// A cell that shows nothing of the form: a blank (character 0, 32 or 255)
// on a black background in the plain foreground (light grey or black),
// whatever its blink. The terminal leaves such cells in its own colours; a
// blank in another foreground is part of a band of text (the error stop's)
// and is painted with it. Inline: every update asks it of hundreds of cells.
inline bool looksempty(const cell& c) noexcept {
  const bool blank = c.ch == ' ' || c.ch == 0 || c.ch == 255;
  const int fg = c.attr & 0x0f;
  return blank && (c.attr & 0x70) == 0 && (fg == 7 || fg == 0);
}

// The part of the PC screen a terminal must show so that nothing visible is
// lost: every cell that does not look empty, and the cursor's cell.
extent usedextent(const screen& s, screenpos cursor) noexcept;

bool fitsin(extent need, extent terminal) noexcept;

// One line of a notice, placed on the terminal.
struct noticeline {
  int row = 0;
  int col = 0;
  std::string text;
  friend bool operator==(const noticeline&, const noticeline&) = default;
};

// What a terminal too small for `need` shows instead of a broken picture:
// its own size and the size needed, wrapped at blanks to the terminal's width and
// centred. Lines that do not fit are left out.
std::vector<noticeline> sizenotice(extent need, extent terminal);

}  // namespace quintaro
