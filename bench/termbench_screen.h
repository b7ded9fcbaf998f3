#pragma once

// A screen read back from the emulator, compared whole, and the fewest bytes
// an xterm needs to go from one screen to another.

#include <cstddef>
#include <string>
#include <vector>

#include "harness.h"

namespace quintaro::termbench {

struct shotcell {
  std::u32string chars;
  int width = 1;
  e2e::colour fg, bg;
  unsigned attrs = 0;  // bold, underline, italic, blink, reverse as bits
  friend bool operator==(const shotcell&, const shotcell&) = default;
};

struct shot {
  int rows = 0;
  int cols = 0;
  std::vector<shotcell> cells;  // row by row
  e2e::cursorstate cursor;

  const shotcell& at(int row, int col) const {
    return cells[static_cast<std::size_t>(row * cols + col)];
  }
  friend bool operator==(const shot&, const shot&) = default;
};

shot takeshot(const e2e::ptysession& t);

// How many cells differ, ignoring the cursor.
int changedcells(const shot& before, const shot& after);

// The bytes of the shortest update from `before` to `after`: every changed
// cell's characters, the cursor moves between them (the cheapest of the
// usual xterm moves, or writing over unchanged cells between two changed
// ones) and the move to the final cursor. Colours are taken as already set,
// so this is a floor no real update reaches exactly.
std::size_t minupdatebytes(const shot& before, const shot& after);

// The bytes of the shortest cursor move on an xterm from one cell to
// another of the screen `s` (for writing over cells in between).
std::size_t movebytes(const shot& s, int fromrow, int fromcol, int torow, int tocol);

}  // namespace quintaro::termbench
