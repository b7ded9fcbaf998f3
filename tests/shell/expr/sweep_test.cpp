// The ranges of a sweep and the curves of expressions over one.

#include "shell/expr/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "shell/expr/exprplot.h"

namespace quintaro {
namespace {

// Goes through text(k), the printed form of each value, so the rows below compare exact strings
// rather than doubles.
std::vector<std::string> texts(const sweep& s) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < s.count; ++k) out.emplace_back(s.text(k).view());
  return out;
}

TEST(Sweep, ValuesRunFromTheStartToTheEnd) {
  using v = std::vector<std::string>;
  // After the range, a second colon gives a step and a slash a count. -1:1/5 puts five values 2/4
  // = 0.5 apart, a count of 1 leaves just the start, and 0:1:0.3 ends at 0.9 because 1.2 would
  // pass the end.
  struct row {
    const char* setting;
    v values;
  } rows[] = {
      {"x=1:3", {"1", "2", "3"}},
      {"x=3:1", {"3", "2", "1"}},
      {"x=0:1:0.25", {"0", "0.25", "0.5", "0.75", "1"}},
      // 0.1 is no binary fraction: the last value still reaches the end.
      {"x=0:0.3:0.1", {"0", "0.1", "0.2", "0.3"}},
      {"x=0:1:0.3", {"0", "0.3", "0.6", "0.9"}},
      {"x=-1:1/5", {"-1", "-0.5", "0", "0.5", "1"}},
      {"x=2:9/1", {"2"}},
      {"x=5:5", {"5"}},
      {"Rate %=1e3:2e3:500", {"1000", "1500", "2000"}},
  };
  for (const row& r : rows) {
    const auto parsed = parsesweep(r.setting);
    ASSERT_TRUE(parsed) << r.setting;
    // The streamed text is built only on failure, when the variant holds the string with the
    // reason.
    ASSERT_TRUE(std::holds_alternative<sweep>(*parsed)) << std::get<std::string>(*parsed);
    EXPECT_EQ(texts(std::get<sweep>(*parsed)), r.values) << r.setting;
  }
  EXPECT_EQ(std::get<sweep>(*parsesweep("Rate %=1:2")).name, "Rate %");
}

TEST(Sweep, OtherShapesAreNoSweepAndBadOnesSayWhy) {
  // These give an empty optional, not a reason: the setting is left for others to read. 1e400 is
  // here because it exceeds a double's range.
  for (const char* plain : {"x=1", "x=a:b", "x=1:2:3:4", "x=1:", "x=:1", "x=1:2/", "x=1/2",
                            "x=1e400:2", "x=+1:2", "noequals"})
    EXPECT_FALSE(parsesweep(plain)) << plain;
  // The last row would need about 1e600 values, a number that does not even fit a double.
  struct row {
    const char* setting;
    const char* why;
  } rows[] = {
      {"x=0:1:0", "the sweep 0:1:0 has a STEP of 0"},
      {"x=0:1:-0.5", "the sweep 0:1:-0.5 steps away from its end"},
      {"x=0:1/0", "the sweep 0:1/0 needs a whole COUNT from 1"},
      {"x=0:1e300:1e-300", "the sweep 0:1e300:1e-300 has more than 100000000 values"},
  };
  for (const row& r : rows) {
    const auto parsed = parsesweep(r.setting);
    ASSERT_TRUE(parsed) << r.setting;
    ASSERT_TRUE(std::holds_alternative<std::string>(*parsed)) << r.setting;
    EXPECT_EQ(std::get<std::string>(*parsed), r.why);
  }
}

TEST(ExprCurves, GapsWhereThereIsNoValue) {
  const sweep s = std::get<sweep>(*parsesweep("x=-1:1"));
  // The commas inside mod(3, x) and if(...) do not split the list, so four curves come out, each
  // with values at x = -1, 0 and 1.
  const auto got = exprcurves("sqrt(x), mod(3, x), 1e308 * 10 * x, if(x > 0, x, 0)", s);
  ASSERT_TRUE(std::holds_alternative<exprseries>(got)) << std::get<std::string>(got);
  const auto& c = std::get<exprseries>(got);
  EXPECT_EQ(c.x, (std::vector<double>{-1, 0, 1}));
  ASSERT_EQ(c.names, (std::vector<std::string>{"sqrt(x)", "mod(3, x)", "1e308 * 10 * x",
                                               "if(x > 0, x, 0)"}));
  EXPECT_TRUE(std::isnan(c.ys[0][0]));
  EXPECT_EQ(c.ys[0][2], 1.0);
  EXPECT_TRUE(std::isnan(c.ys[1][1]));
  // 1e308 * 10 overflows whatever x is, so x = 0 is a gap as well.
  for (double y : c.ys[2]) EXPECT_TRUE(std::isnan(y));  // a run-time error is a gap too
  EXPECT_EQ(c.ys[3], (std::vector<double>{0, 0, 1}));
  // Columns count characters from 1, so t is at 5. In the next case the two bytes of the Greek
  // letter are reported as one character at 4.
  EXPECT_EQ(std::get<std::string>(exprcurves("x + t", s)), "'x + t':5: unknown name t");
  EXPECT_EQ(std::get<std::string>(exprcurves("x, \xcf\x80", s)),
            "'x, \xcf\x80':4: unexpected character U+03C0 '\xcf\x80'");
}

}  // namespace
}  // namespace quintaro
