#include "termbench_screen.h"

#include <algorithm>
#include <limits>

namespace quintaro::termbench {

namespace {

std::size_t digits(int n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

std::size_t utf8bytes(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::size_t cellbytes(const shotcell& c) {
  if (c.width == 0) return 0;  // the right half of a wide character
  std::size_t n = 0;
  for (char32_t ch : c.chars) n += utf8bytes(ch);
  return n == 0 ? 1 : n;
}

// ESC [ n X with the count left out when it is 1.
std::size_t csi(int n) {
  return 3 + (n == 1 ? 0 : digits(n));
}

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

// Along one row, from column `from` to `to`.
std::size_t horizontal(const shot& s, int row, int from, int to) {
  if (from == to) return 0;
  std::size_t best = 3 + (to == 0 ? 0 : digits(to + 1));  // CHA
  if (to > from) {
    best = std::min(best, csi(to - from));  // CUF
    std::size_t over = 0;                   // write the cells again
    for (int c = from; c < to; ++c) over += cellbytes(s.at(row, c));
    best = std::min(best, over);
  } else {
    best = std::min(best, csi(from - to));                       // CUB
    best = std::min(best, static_cast<std::size_t>(from - to));  // BS
    if (to == 0) best = std::min<std::size_t>(best, 1);          // CR
    std::size_t over = 1;                                        // CR, then over
    for (int c = 0; c < to; ++c) over += cellbytes(s.at(row, c));
    best = std::min(best, over);
  }
  return best;
}

}  // namespace

shot takeshot(const e2e::ptysession& t) {
  shot s;
  s.rows = t.rows();
  s.cols = t.cols();
  s.cells.reserve(static_cast<std::size_t>(s.rows * s.cols));
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.cols; ++c) {
      const e2e::cell x = t.cellat(r, c);
      shotcell y;
      y.chars = x.chars;
      y.width = x.width;
      y.fg = x.fg;
      y.bg = x.bg;
      y.attrs = (x.bold ? 1u : 0u) | (x.underline ? 2u : 0u) | (x.italic ? 4u : 0u) |
                (x.blink ? 8u : 0u) | (x.reverse ? 16u : 0u);
      s.cells.push_back(std::move(y));
    }
  }
  s.cursor = t.cursor();
  return s;
}

int changedcells(const shot& before, const shot& after) {
  if (before.rows != after.rows || before.cols != after.cols) return after.rows * after.cols;
  int n = 0;
  for (std::size_t i = 0; i < after.cells.size(); ++i)
    n += before.cells[i] == after.cells[i] ? 0 : 1;
  return n;
}

std::size_t movebytes(const shot& s, int fromrow, int fromcol, int torow, int tocol) {
  if (fromrow == torow) return horizontal(s, torow, fromcol, tocol);
  // CUP, with the parameters that are 1 left out.
  std::size_t best =
      3 + (torow == 0 ? 0 : digits(torow + 1)) + (tocol == 0 ? 0 : 1 + digits(tocol + 1));
  // A vertical move keeps the column; then along the row.
  const int dr = torow - fromrow;
  std::size_t vertical = std::min(csi(dr > 0 ? dr : -dr),                     // CUD, CUU
                                  3 + (torow == 0 ? 0 : digits(torow + 1)));  // VPA
  best = std::min(best, vertical + horizontal(s, torow, fromcol, tocol));
  // CR LF to a lower row.
  if (dr > 0)
    best = std::min(best, 2 * static_cast<std::size_t>(dr) + horizontal(s, torow, 0, tocol));
  return best;
}

std::size_t minupdatebytes(const shot& before, const shot& after) {
  if (before.rows != after.rows || before.cols != after.cols) return never;
  std::size_t total = 0;
  int row = before.cursor.row;
  int col = before.cursor.col;
  for (int r = 0; r < after.rows; ++r) {
    for (int c = 0; c < after.cols; ++c) {
      const shotcell& now = after.at(r, c);
      if (now == before.at(r, c) || now.width == 0) continue;
      total += movebytes(after, row, col, r, c) + cellbytes(now);
      row = r;
      // At the last column the cursor stays put (the wrap waits).
      col = std::min(c + std::max(now.width, 1), after.cols - 1);
    }
  }
  return total + movebytes(after, row, col, after.cursor.row, after.cursor.col);
}

}  // namespace quintaro::termbench
