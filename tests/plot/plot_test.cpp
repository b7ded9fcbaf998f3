// The drawing of curves: where the dots fall, the axes' ticks, the gaps, and
// the SVG of the same plot.

#include "plot/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "plot/plotscale.h"
#include "text/cp437.h"

namespace quintaro {
namespace {

constexpr double gap = std::numeric_limits<double>::quiet_NaN();

plotdata line(std::vector<double> x, std::vector<double> y, std::string name = "y") {
  return {"x", std::move(x), {{std::move(name), std::move(y)}}};
}

TEST(PlotScale, TicksAreRoundNumbersInsideTheRange) {
  struct row {
    plotparts::range r;
    int most;
    std::vector<double> ticks;
  } rows[] = {
      {{0, 10}, 3, {0, 5, 10}},
      {{-3, 3}, 6, {-3, -2, -1, 0, 1, 2, 3}},
      {{555.56, 1709.4}, 3, {1000, 1500}},
      {{0.1, 0.35}, 5, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}},
      {{-1e-3, 1e-3}, 2, {-1e-3, 0, 1e-3}},
  };
  for (const row& r : rows) {
    const auto got = plotparts::ticks(r.r, r.most);
    ASSERT_EQ(got.size(), r.ticks.size()) << r.r.low << " " << r.r.high;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.ticks[i], 1e-12);
  }
  EXPECT_EQ(plotparts::ticklabel(0.30000000000000004), "0.3");
  EXPECT_EQ(plotparts::ticklabel(1e10), "1.E+10");
}

TEST(PlotScale, ASingleValueOrNoneStillSpansARange) {
  const auto one = plotparts::rangeof({4.0, gap, 4.0});
  EXPECT_EQ(one.low, 2.0);
  EXPECT_EQ(one.high, 6.0);
  const auto none = plotparts::rangeof({gap, std::numeric_limits<double>::infinity()});
  EXPECT_EQ(none.low, -1.0);
  EXPECT_EQ(none.high, 1.0);
}

// The plot's area: the cells right of the y axis, between the legend and the x axis.
std::vector<std::u32string> area(const plotpicture& p) {
  int axis = 0;
  while (p.at(axis, 1) != U'\u2502' && p.at(axis, 1) != U'\u2524' && p.at(axis, 1) != U'|' &&
         p.at(axis, 1) != U'+')
    ++axis;
  std::vector<std::u32string> rows;
  for (int r = 1; r < p.rows - 2; ++r) {
    std::u32string s;
    for (int c = axis + 1; c < p.cols; ++c) s += p.at(c, r);
    rows.push_back(s);
  }
  return rows;
}

TEST(Plot, ARisingLineGoesFromTheLowerLeftToTheUpperRight) {
  // Ten points on 20 columns: the margin of '9' and the axis leave 18 cells,
  // 36 braille columns; 3 rows, 12 dots high.
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(i);
    y.push_back(i);
  }
  const plotpicture p = drawplot(line(x, y), 20, 6, plotdots::braille);
  const auto rows = area(p);
  ASSERT_EQ(rows.size(), 3u);
  // Its lowest dot is the bottom left one (dot 7), its highest the top right (dot 4).
  EXPECT_TRUE((rows[2].front() - U'\u2800') & 0x40) << static_cast<unsigned>(rows[2].front());
  EXPECT_TRUE((rows[0].back() - U'\u2800') & 0x08) << static_cast<unsigned>(rows[0].back());
  // Every column of cells holds dots, and no cell below the line on the left.
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    const bool any = rows[0][c] != U' ' || rows[1][c] != U' ' || rows[2][c] != U' ';
    EXPECT_TRUE(any) << c;
  }
  EXPECT_EQ(rows[0].front(), U' ');
  EXPECT_EQ(rows[2].back(), U' ');
}

TEST(Plot, AGapLeavesItsCellsEmptyAndNeverDrawsAZero) {
  // y = 5 everywhere but a gap in the middle: the cells of the middle stay
  // blank, and nothing is drawn at the axis' 0.
  std::vector<double> x, y;
  for (int i = 0; i <= 40; ++i) {
    x.push_back(i);
    y.push_back(i >= 15 && i <= 25 ? gap : (i < 15 ? 4.0 : 6.0));
  }
  const plotpicture p = drawplot(line(x, y), 45, 8, plotdots::braille);
  const auto rows = area(p);
  const std::size_t width = rows[0].size();
  for (const auto& r : rows)
    for (std::size_t c = width * 17 / 40; c < width * 23 / 40; ++c) EXPECT_EQ(r[c], U' ') << c;
  // The two runs stand on rows of their own, at the top and the bottom.
  EXPECT_NE(rows.front().find_first_not_of(U' '), std::u32string::npos);
  EXPECT_NE(rows.back().find_first_not_of(U' '), std::u32string::npos);
  EXPECT_GT(rows.front().find_first_not_of(U' '), width / 2);
  EXPECT_LT(rows.back().find_last_not_of(U' '), width / 2);
}

TEST(Plot, BlocksAndAsciiStayInTheirCharacterSets) {
  std::vector<double> x, y;
  for (int i = -20; i <= 20; ++i) {
    x.push_back(i);
    y.push_back(i * i);
  }
  plotdata d = line(x, y, "x^2");
  d.curves.push_back({"2x", {}});
  for (double v : x) d.curves.back().y.push_back(2 * v);
  for (const plotdots dots : {plotdots::blocks, plotdots::ascii}) {
    const plotpicture p = drawplot(d, 40, 12, dots);
    for (const char32_t c : p.cells) {
      if (dots == plotdots::ascii)
        EXPECT_TRUE(c >= 32 && c < 127) << static_cast<unsigned>(c);
      else
        EXPECT_TRUE(c < 128 || unicodetocp437(c)) << static_cast<unsigned>(c);
    }
  }
  // ASCII tells the curves apart by their marks.
  const std::string text = plottext(drawplot(d, 40, 12, plotdots::ascii), false);
  EXPECT_TRUE(text.starts_with(" * x^2   + 2x   ")) << text;
  EXPECT_NE(text.find('+', 20), std::string::npos);
}

TEST(Plot, ColourMarksEachCurvesCellsAndEndsEveryLinePlain) {
  const plotpicture p = drawplot(line({0, 1, 2}, {0, 1, 2}), 20, 6, plotdots::braille);
  const std::string plain = plottext(p, false), coloured = plottext(p, true);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[34m"), std::string::npos);
  EXPECT_EQ(std::regex_replace(coloured, std::regex("\x1b\\[[0-9]*m"), ""), plain);
  for (std::size_t at = coloured.find('\n'); at != std::string::npos;
       at = coloured.find('\n', at + 1))
    EXPECT_FALSE(coloured.substr(0, at).ends_with("\x1b[34m"));
}

TEST(PlotSvg, HoldsEachCurveAsAPathBrokenAtItsGaps) {
  plotdata d = line({0, 1, 2, 3, 4}, {1, 2, gap, 4, 5}, "a<b & \"c\"");
  const std::string svg = plotsvg(d, 400, 300);
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("class=\"curve\"[^>]* d=\"([^\"]*)\"")));
  const std::string path = m[1];
  EXPECT_TRUE(std::regex_match(path, std::regex("M\\S+ \\S+ L\\S+ \\S+ M\\S+ \\S+ L\\S+ \\S+")))
      << path;
  EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
}

}  // namespace
}  // namespace quintaro
