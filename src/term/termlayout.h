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

// The part of the PC screen a terminal must show so that nothing visible is
// lost: every cell that does not look like an empty black cell (a blank,
// character 0 or 255, on a black background, whatever its foreground or
// blink), and the cursor's cell.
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
// a request for the size, wrapped at blanks to the terminal's width and
// centred. Lines that do not fit are left out.
std::vector<noticeline> sizenotice(extent need, extent terminal);

}  // namespace quintaro
