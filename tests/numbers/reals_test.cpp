/*
 * Pins down the edges of real arithmetic: which results count as errors, which error each
 * operation raises, and where a plain IEEE value must come back. The four basic operations run
 * from one table through errorof, which turns a raised error into a value to compare. The
 * functions, comparisons and conversions follow in tests of their own, because their rules differ;
 * exp, for one, overflows to infinity without an error.
 */
#include "numbers/reals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "errors/errorof.h"
#include "errors/runerror.h"

namespace quintaro {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double smallest = std::numeric_limits<double>::min();  // 2^-1022
constexpr double largest = std::numeric_limits<double>::max();

using testing::errorof;

// One row of the table. The op pointer is both what gets called and the key by which the test
// picks the built-in operator to compare with.
struct binarycase {
  const char* label;
  double (*op)(double, double);
  double a;
  double b;
  std::optional<int> error;  // nothing: the IEEE result, which must come back
};

// A subnormal result is an error, but one that rounds all the way to zero is not: 1e-160 * 1e-160
// is 1e-320, below 2^-1022 and still nonzero, while 1e-200 * 1e-200 becomes 0. Failures of divide
// give the division error throughout, even for overflow or an infinite dividend.
TEST(RealArithmetic, ErrorsAndResultsAtTheEdges) {
  const std::vector<binarycase> cases = {
      {"1e308 * 10 overflows", real::multiply, 1e308, 10, errors::arithmetic},
      {"max + max overflows", real::add, largest, largest, errors::arithmetic},
      {"-max - max overflows", real::subtract, -largest, largest, errors::arithmetic},
      {"infinite operand", real::add, inf, 1, errors::arithmetic},
      {"infinite operand times zero", real::multiply, inf, 0, errors::arithmetic},
      {"inf - inf is not a number", real::subtract, inf, inf, errors::arithmetic},
      {"not-a-number operand", real::multiply, nan, 1, errors::arithmetic},
      {"subnormal product", real::multiply, 1e-160, 1e-160, errors::arithmetic},
      {"subnormal difference", real::subtract, 1.5 * smallest, smallest, errors::arithmetic},
      {"subnormal sum", real::add, -1.5 * smallest, smallest, errors::arithmetic},
      {"product rounding to zero is zero", real::multiply, 1e-200, 1e-200, std::nullopt},
      {"smallest normal is fine", real::multiply, smallest, 1, std::nullopt},
      {"max is fine", real::add, largest, 0, std::nullopt},
      {"exact cancellation", real::subtract, 0.1, 0.1, std::nullopt},
      {"ordinary product", real::multiply, -2.5, 4, std::nullopt},
      {"1 / 0", real::divide, 1, 0, errors::division},
      {"0 / 0", real::divide, 0, 0, errors::division},
      {"1 / -0", real::divide, 1, -0.0, errors::division},
      {"quotient overflows", real::divide, 1e308, 1e-10, errors::division},
      {"subnormal quotient", real::divide, smallest, 4, errors::division},
      {"infinite dividend", real::divide, inf, 2, errors::division},
      {"not-a-number divisor", real::divide, 1, nan, errors::division},
      {"quotient rounding to zero is zero", real::divide, 1e-300, 1e300, std::nullopt},
      {"ordinary quotient", real::divide, 1, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    double result = 0;
    EXPECT_EQ(errorof([&] { result = c.op(c.a, c.b); }), c.error) << c.label;
    // After an error there is no result to check; the variable still holds its initial 0.
    if (!c.error) {
      double expected = 0;
      if (c.op == real::add) expected = c.a + c.b;
      if (c.op == real::subtract) expected = c.a - c.b;
      if (c.op == real::multiply) expected = c.a * c.b;
      if (c.op == real::divide) expected = c.a / c.b;
      // Exact equality is meant: 1 / 3 must be the very double the built-in operator gives.
      EXPECT_EQ(result, expected) << c.label;
    }
  }
}

TEST(RealLogarithm, ErrorsForNonPositiveAndInfiniteArguments) {
  for (double x : {0.0, -0.0, -1.0, -inf, inf, -smallest}) {
    EXPECT_EQ(errorof([&] { real::ln(x); }), errors::logarithm) << "ln " << x;
    EXPECT_EQ(errorof([&] { real::log10(x); }), errors::logarithm) << "log10 " << x;
  }
}

TEST(RealLogarithm, Values) {
  EXPECT_EQ(real::ln(1), 0.0);
  EXPECT_DOUBLE_EQ(real::ln(std::numbers::e), 1.0);
  // The expected value is the natural logarithm times log10(e), compared exactly. std::log10 may
  // round differently in the last bit, so it cannot simply stand in here.
  EXPECT_EQ(real::log10(1000), std::log(1000.0) * 0.4342944819032518);
  EXPECT_DOUBLE_EQ(real::log10(1e-300), -300.0);
  EXPECT_DOUBLE_EQ(real::ln(4.9406564584124654e-324), -744.44007192138126);  // subnormal is > 0
}

TEST(RealExp, OverflowIsInfinityAndUnderflowIsZero) {
  EXPECT_EQ(errorof([] { real::exp(1000); }), std::nullopt);
  EXPECT_EQ(real::exp(1000), inf);
  EXPECT_EQ(real::exp(inf), inf);
  EXPECT_EQ(real::exp(-1000), 0.0);
  EXPECT_EQ(real::exp(-inf), 0.0);
  EXPECT_EQ(real::exp(-740), 0.0);  // would be subnormal
  // e^-708 is about 3.3e-308, just above the smallest normal 2.2e-308, so it must survive where
  // e^-740 is flushed to zero.
  EXPECT_GE(real::exp(-708), smallest);
  EXPECT_EQ(real::exp(0), 1.0);
  EXPECT_DOUBLE_EQ(real::exp(1), std::numbers::e);
}

TEST(RealTrigonometry, LargeArgumentsGiveTheirTrueValues) {
  // sin(k * pi) is tiny for exact multiples, so a huge argument shows accurate reduction.
  for (double x : {65535.0, 65536.0, -65536.0, 1e6, 1e22, -1e300, largest}) {
    EXPECT_EQ(real::sin(x), std::sin(x)) << x;
    EXPECT_EQ(real::cos(x), std::cos(x)) << x;
    EXPECT_EQ(real::tan(x), std::tan(x)) << x;
    EXPECT_FALSE(std::isnan(real::sin(x))) << x;
  }
  // The loop only ties the results to the standard library; these fixed values check the reduction
  // itself. 1e22 is exactly representable as a double, so its sine is well defined.
  EXPECT_NEAR(real::sin(1e22), -0.8522008497671888, 1e-15);
  EXPECT_NEAR(real::cos(65536), -0.7218347509126643, 1e-15);
  EXPECT_EQ(real::sin(0), 0.0);
  EXPECT_EQ(real::cos(0), 1.0);
}

TEST(RealTrigonometry, ArctanOfInfinityIsHalfPi) {
  EXPECT_EQ(real::arctan(inf), std::numbers::pi / 2);
  EXPECT_EQ(real::arctan(-inf), -std::numbers::pi / 2);
  EXPECT_EQ(real::arctan(1), std::numbers::pi / 4);
}

TEST(RealCompare, NegativeZeroEqualsZero) {
  EXPECT_TRUE(real::equal(-0.0, 0.0));
  // Neither zero is less than the other, which agrees with their being equal; an order based on
  // the sign bit would fail here.
  EXPECT_FALSE(real::less(-0.0, 0.0));
  EXPECT_FALSE(real::less(0.0, -0.0));
  EXPECT_TRUE(real::less(-1.0, -0.0));
  EXPECT_FALSE(real::equal(nan, nan));
}

TEST(RealConversion, IntegerToRealAndAbsoluteValues) {
  EXPECT_EQ(real::fromint(-32768), -32768.0);
  EXPECT_EQ(real::abs(-0.0), 0.0);
  // The comparison above cannot tell the zeros apart, since -0.0 == 0.0, so the sign bit is
  // checked separately.
  EXPECT_FALSE(std::signbit(real::abs(-0.0)));
  EXPECT_EQ(real::abs(-inf), inf);
  EXPECT_EQ(real::abs(-32768), 32768);
  // INT_MIN has no positive counterpart in int, so it comes back unchanged; std::abs would be
  // undefined for it.
  EXPECT_EQ(real::abs(INT_MIN), INT_MIN);  // defined, no overflow
}

}  // namespace
}  // namespace quintaro
