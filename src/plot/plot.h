#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Curves over one input drawn as text cells (for a terminal or the form's
// screen) or as SVG. Knows numbers and text only: what is plotted is given.
namespace quintaro {

struct plotcurve {
  std::string name;       // UTF-8
  std::vector<double> y;  // one per x; a NaN (no result) is a gap
};

struct plotdata {
  std::string xname;      // UTF-8
  std::vector<double> x;  // finite, in order
  std::vector<plotcurve> curves;
};

// How a cell holds dots: braille (2 by 4), half blocks (1 by 2, all in code
// page 437) or one ASCII mark a cell.
enum class plotdots : std::uint8_t { braille, blocks, ascii };

// The smallest plot drawn.
inline constexpr int minplotcols = 20, minplotrows = 6;

// A plot as cells, row by row: a legend line, the plot with its y axis
// labelled on the left, the x axis and its labels.
struct plotpicture {
  int cols = 0, rows = 0;
  std::vector<char32_t> cells;      // cols * rows characters
  std::vector<std::uint8_t> curve;  // per cell: 1 + the curve whose dots it shows, or 0

  char32_t at(int col, int row) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// `cols` and `rows` at least minplotcols and minplotrows.
plotpicture drawplot(const plotdata& d, int cols, int rows, plotdots dots);

// The picture as UTF-8 lines, trailing blanks cut; with `colour`, each
// curve's cells in a colour of its own (SGR), the legend's marks too.
std::string plottext(const plotpicture& p, bool colour);

// The same plot as a standalone SVG document, `width` by `height` pixels.
std::string plotsvg(const plotdata& d, int width = 720, int height = 432);

}  // namespace quintaro
