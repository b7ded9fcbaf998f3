/*
 * Draws sampled curves into a grid of character cells and writes such a picture out as UTF-8
 * lines. Samples are scaled to dots, finer than cells in the braille and block styles, and joined
 * by lines; the dots of a cell then become one character, placed among the axes, labels and
 * legend. A later write to a cell replaces the earlier one, so the drawing order matters. Curves
 * are numbered from 1 in the cells, 0 meaning no curve.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "plot/plot.h"
#include "plot/plotscale.h"
#include "text/utf8text.h"

namespace quintaro {

namespace {

using plotparts::range;

struct glyphs {
  char32_t vertical, ytick, corner, horizontal, xtick;
};
constexpr glyphs lines{U'\u2502', U'\u2524', U'\u2514', U'\u2500', U'\u252C'};
constexpr glyphs asciilines{U'|', U'+', U'+', U'-', U'+'};
// Used in turn, without the closing null character: the ninth curve takes '*' again.
constexpr char marks[] = "*+ox#@%&";

// The dots of the plot's area, cell by cell, each cell the curve it shows.
class dotgrid {
 public:
  dotgrid(int cols, int rows, plotdots dots)
      : cols_(cols),
        rows_(rows),
        dots_(dots),
        dx_(dots == plotdots::braille ? 2 : 1),
        dy_(dots == plotdots::braille  ? 4
            : dots == plotdots::blocks ? 2
                                       : 1),
        bits_(static_cast<std::size_t>(cols * rows)),
        curve_(bits_.size()) {}

  int width() const noexcept { return cols_ * dx_; }
  int height() const noexcept { return rows_ * dy_; }
  int dx() const noexcept { return dx_; }
  int dy() const noexcept { return dy_; }

  // x and y count dots from the top left, and dots outside are ignored. Where curves meet in a
  // cell their dots add up, but the cell belongs to the curve drawn last.
  void dot(int x, int y, std::uint8_t curve) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    const auto cell = static_cast<std::size_t>((y / dy_) * cols_ + x / dx_);
    bits_[cell] |= bit(x % dx_, y % dy_);
    curve_[cell] = curve;
  }

  // Every dot from one end to the other (Bresenham).
  void line(int x0, int y0, int x1, int y1, std::uint8_t curve) {
    // `ey` is kept negative, so `err` balances both directions and one pass may step in x, y or
    // both. From (0,0) to (3,1) the dots are (0,0), (1,0), (2,1) and (3,1).
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int ex = std::abs(x1 - x0), ey = -std::abs(y1 - y0);
    int err = ex + ey;
    for (;;) {
      dot(x0, y0, curve);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= ey) {
        err += ey;
        x0 += sx;
      }
      if (e2 <= ex) {
        err += ex;
        y0 += sy;
      }
    }
  }

  // The cell's character, or 0 for none.
  char32_t glyph(int col, int row) const {
    const auto cell = static_cast<std::size_t>(row * cols_ + col);
    const std::uint8_t b = bits_[cell];
    if (b == 0) return 0;
    switch (dots_) {
      case plotdots::braille:
        return U'\u2800' + b;
      case plotdots::blocks:
        return b == 1 ? U'\u2580' : b == 2 ? U'\u2584' : U'\u2588';
      case plotdots::ascii:
        break;
    }
    // Cells with dots carry a curve number from 1 on, hence the -1.
    return static_cast<char32_t>(marks[(curve_[cell] - 1) % (sizeof marks - 1)]);
  }
  std::uint8_t curve(int col, int row) const {
    return curve_[static_cast<std::size_t>(row * cols_ + col)];
  }

 private:
  // Block and ASCII cells have one column, so the row alone picks the bit. Braille follows
  // Unicode's dot numbering, which no plain shift gives.
  std::uint8_t bit(int x, int y) const {
    if (dots_ != plotdots::braille) return static_cast<std::uint8_t>(1 << y);
    static constexpr std::uint8_t braille[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    return braille[y][x];
  }

  int cols_, rows_;
  plotdots dots_;
  int dx_, dy_;
  // The constructor sizes curve_ from bits_, so bits_ has to stay declared first.
  std::vector<std::uint8_t> bits_, curve_;
};

// Where a value falls among `dots` dots, from 0 (low) on.
int place(double v, range r, int dots) {
  // The range must not be empty, as its length is the divisor. In a range of 0 to 10, 5 among 21
  // dots falls on dot 10. Clamping comes before the cast, because a double too large for an int
  // has no defined conversion; -1 and `dots` stand for outside.
  const double at = std::round((v - r.low) / (r.high - r.low) * (dots - 1));
  return static_cast<int>(std::clamp(at, -1.0, static_cast<double>(dots)));
}

class painter {
 public:
  painter(int cols, int rows) {
    p_.cols = cols;
    p_.rows = rows;
    p_.cells.assign(static_cast<std::size_t>(cols * rows), U' ');
    p_.curve.assign(p_.cells.size(), 0);
  }
  void put(int col, int row, char32_t c, std::uint8_t curve = 0) {
    if (col < 0 || col >= p_.cols || row < 0 || row >= p_.rows) return;
    const auto i = static_cast<std::size_t>(row * p_.cols + col);
    p_.cells[i] = c;
    p_.curve[i] = curve;
  }
  // ASCII and UTF-8 text from `col` on, cut at the right edge; its end.
  int text(int col, int row, std::string_view s, std::uint8_t curve = 0) {
    for (std::size_t i = 0; i < s.size();) {
      const auto d = decodeutf8(s, i);
      put(col++, row, d ? d->ch : U'?', curve);
      i += d ? d->size : 1;
    }
    return col;
  }
  plotpicture take() { return std::move(p_); }

 private:
  plotpicture p_;
};

// Counts the bytes that do not continue a UTF-8 sequence: an arrow, a blank and x are 5 bytes but
// 3 characters.
std::size_t characters(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The legend's line: each curve's mark and name; where it ends.
int legend(painter& out, const plotdata& d, plotdots dots) {
  int col = 1;
  for (std::size_t i = 0; i < d.curves.size(); ++i) {
    const auto curve = static_cast<std::uint8_t>(i + 1);
    const char32_t mark = dots == plotdots::braille ? U'\u28FF'
                          : dots == plotdots::blocks
                              ? U'\u2588'
                              : static_cast<char32_t>(marks[i % (sizeof marks - 1)]);
    out.put(col, 0, mark, curve);
    // One blank follows the mark and three follow the name: with "sin" first, marks stand in
    // columns 1 and 9. The return takes the last three back off.
    col = out.text(col + 2, 0, d.curves[i].name) + 3;
  }
  return col - 3;
}

}  // namespace

plotpicture drawplot(const plotdata& d, int cols, int rows, plotdots dots) {
  cols = std::max(cols, minplotcols);
  rows = std::max(rows, minplotrows);
  const glyphs& g = dots == plotdots::ascii ? asciilines : lines;
  std::vector<double> ys;
  for (const plotcurve& c : d.curves) ys.insert(ys.end(), c.y.begin(), c.y.end());
  const range xr = plotparts::rangeof(d.x), yr = plotparts::rangeof(ys);
  // The legend, the x axis and its labels take one row each.
  const int height = rows - 3;
  const std::vector<double> yticks = plotparts::ticks(yr, std::max(3, height / 2));
  std::vector<std::string> ylabels;
  std::size_t labelwidth = 1;
  for (const double t : yticks) {
    ylabels.push_back(plotparts::ticklabel(t));
    labelwidth = std::max(labelwidth, ylabels.back().size());
  }
  // Labels get at most half the columns, so the plot keeps some width; longer ones lose their end.
  const int margin =
      static_cast<int>(std::min<std::size_t>(labelwidth, static_cast<std::size_t>(cols / 2)));
  const int width = cols - margin - 1;
  dotgrid grid(width, height, dots);
  painter out(cols, rows);
  const int legendend = legend(out, d, dots);

  // The curves, each sample joined to the next; a gap breaks the line.
  for (std::size_t c = 0; c < d.curves.size(); ++c) {
    const auto& y = d.curves[c].y;
    const auto curve = static_cast<std::uint8_t>(c + 1);
    bool joined = false;  // the last sample had a value
    int lastx = 0, lasty = 0;
    for (std::size_t i = 0; i < d.x.size() && i < y.size(); ++i) {
      if (!std::isfinite(y[i]) || !std::isfinite(d.x[i])) {
        joined = false;
        continue;
      }
      const int px = place(d.x[i], xr, grid.width());
      // Rows grow downwards while place() counts upwards, so the lowest value lands on the bottom
      // dot row.
      const int py = grid.height() - 1 - place(y[i], yr, grid.height());
      if (joined)
        grid.line(lastx, lasty, px, py, curve);
      else
        grid.dot(px, py, curve);
      joined = true;
      lastx = px;
      lasty = py;
    }
  }
  for (int r = 0; r < height; ++r) {
    out.put(margin, r + 1, g.vertical);
    for (int c = 0; c < width; ++c)
      if (const char32_t ch = grid.glyph(c, r))
        out.put(margin + 1 + c, r + 1, ch, grid.curve(c, r));
  }
  // Runs after the vertical line is drawn, so that the tick marks replace it. The same scaling as
  // for the samples puts a tick in the row of an equal curve value.
  for (std::size_t i = 0; i < yticks.size(); ++i) {
    const int row = 1 + (grid.height() - 1 - place(yticks[i], yr, grid.height())) / grid.dy();
    const std::string& label = ylabels[i];
    out.text(margin - static_cast<int>(
                          std::min<std::size_t>(label.size(), static_cast<std::size_t>(margin))),
             row, std::string_view(label).substr(0, static_cast<std::size_t>(margin)));
    out.put(margin, row, g.ytick);
  }

  // The x axis, its ticks and labels, and the input's name at its end.
  const int axis = rows - 2;
  out.put(margin, axis, g.corner);
  for (int c = 0; c < width; ++c) out.put(margin + 1 + c, axis, g.horizontal);
  int free = 0;  // the first column a label may take
  for (const double t : plotparts::ticks(xr, std::max(3, width / 8))) {
    const int col = margin + 1 + place(t, xr, grid.width()) / grid.dx();
    const std::string label = plotparts::ticklabel(t);
    const int start = std::max(0, col - static_cast<int>(label.size()) / 2);
    // A label that would touch the previous one or pass the right edge is left out together with
    // its tick.
    if (start < free || start + static_cast<int>(label.size()) > cols) continue;
    out.put(col, axis, g.xtick);
    free = out.text(start, rows - 1, label) + 1;
  }
  // The input's name at the legend's right end, where the axis points.
  const std::string arrow = dots == plotdots::ascii ? "-> " : "\u2192 ";
  const int namewidth = static_cast<int>(characters(arrow + d.xname));
  // The name is dropped unless at least two blank columns remain after the legend.
  if (namewidth < cols - legendend - 1) out.text(cols - namewidth, 0, arrow + d.xname);
  return out.take();
}

std::string plottext(const plotpicture& p, bool colour) {
  static constexpr const char* sgr[] = {"34", "31", "32", "35", "36", "33"};
  std::string out;
  for (int r = 0; r < p.rows; ++r) {
    int end = p.cols;
    while (end > 0 && p.at(end - 1, r) == U' ') --end;
    // The curve whose colour is in effect; a code is written only where it changes. Without
    // `colour` it stays 0 and no codes appear. A line that ends coloured is reset before its line
    // break.
    std::uint8_t shown = 0;
    for (int c = 0; c < end; ++c) {
      const std::uint8_t curve = colour ? p.curve[static_cast<std::size_t>(r * p.cols + c)] : 0;
      if (curve != shown) {
        out += curve ? "\x1b[" + std::string(sgr[(curve - 1) % 6]) + "m" : "\x1b[m";
        shown = curve;
      }
      appendutf8(p.at(c, r), out);
    }
    if (shown) out += "\x1b[m";
    out += '\n';
  }
  return out;
}

}  // namespace quintaro
