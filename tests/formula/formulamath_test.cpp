/*
 * Checks roundto, power and mod against fixed values, including inputs for which they must return
 * nullopt. Rounding is also compared with roundbytext, a slow reference that works on decimal
 * digits as text, over 20000 pseudorandom values from a fixed seed, so a failure repeats.
 */
#include "formula/formulamath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace quintaro::formulamath {
namespace {

// The decimal rounding of x to n places done the long way: glibc's printf
// writes the exact expansion, the digits are rounded as text and strtod
// reads the decimal back.
double roundbytext(double x, int n) {
  std::vector<char> text(1600);
  // The literal 0 in front gives a carry somewhere to go: 9.99 to one place turns 099 into 100,
  // and the loop below stops there. No double needs more than 1074 decimals, so 1200 print it
  // exactly.
  std::snprintf(text.data(), text.size(), "0%.1200f", std::fabs(x));
  std::string digits(text.data());
  const std::size_t point = digits.find('.');
  digits.erase(point, 1);
  // For 25 to -1 places point is 3 and keep 2: 02 goes up to 03, read back as 03e1.
  const long keep = static_cast<long>(point) + n;
  if (keep <= 0) return std::copysign(0.0, x);
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  if (digits[static_cast<std::size_t>(keep)] >= '5') {
    long i = keep - 1;
    while (kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    ++kept[static_cast<std::size_t>(i)];
  }
  // The sign goes back even on a zero, since the results are compared bit for bit and -0.001 to 2
  // places is -0.0.
  const std::string decimal = (std::signbit(x) ? "-" : "") + kept + "e" + std::to_string(-n);
  return std::strtod(decimal.c_str(), nullptr);
}

struct roundcase {
  double x;
  double places;
  double expected;
};

TEST(RoundTo, HalvesGoAwayFromZeroOfTheExactValue) {
  const roundcase cases[] = {
      {2.675, 2, 2.67},  // held as 2.67499999999999982236431605997495353221893310546875
      {-0.125, 2, -0.13},
      {0.125, 2, 0.13},
      {0.25, 1, 0.3},
      {0.35, 1, 0.3},  // held just below
      {5, -1, 10},
      {-5, -1, -10},
      {25, -1, 30},
      {1.5, -1, 0},
      {1234567.125, 15, 1234567.125},  // beyond the doubles' shortcut
      {123456789012345.67, 1, 123456789012345.7},
      {4.5e15, -15, 5e15},
      {0.5, 0, 1},
      {-0.5, 0, -1},
      {0.49999999999999994, 0, 0},
      {1e-300, 15, 0},
      {5e-324, 3, 0},
      {9.5, 15, 9.5},
  };
  for (const roundcase& c : cases)
    EXPECT_EQ(roundto(c.x, c.places), c.expected) << c.x << " to " << c.places;
}

TEST(RoundTo, PlacesOutsideTheRangeOrNotWholeGiveNoResult) {
  for (double places : {16.0, -16.0, 0.5, -1.5, HUGE_VAL, -HUGE_VAL})
    EXPECT_EQ(roundto(1.0, places), std::nullopt) << places;
  EXPECT_EQ(roundto(HUGE_VAL, 2), HUGE_VAL);
  EXPECT_TRUE(std::signbit(*roundto(-0.001, 2)));
}

// The quick way through doubles and the way through the exact digits agree
// bit for bit, at every scale and number of places, and at the halves.
TEST(RoundTo, AgreesWithTheExactDecimalEverywhere) {
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::uniform_int_distribution<int> places(-15, 15);
  for (int i = 0; i < 20000; ++i) {
    const int n = places(random);
    double x = mantissa(random) * std::pow(10.0, exponent(random));
    // The division often lands a hair above or below the decimal half, where only the exact digits
    // tell which way to round.
    if (i % 3 == 0) x = (std::floor(x * std::pow(10.0, n)) + 0.5) / std::pow(10.0, n);  // a half
    if (i % 2 == 0) x = -x;
    const double expected = roundbytext(x, n);
    const auto r = roundto(x, n);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*r), std::bit_cast<std::uint64_t>(expected))
        << x << " to " << n << ": " << *r << " instead of " << expected;
  }
}

TEST(Power, IsTheLibrarysPowWithoutNotANumber) {
  EXPECT_EQ(power(3, 2), 9.0);
  EXPECT_EQ(power(2, -1074), std::ldexp(1.0, -1074));
  EXPECT_EQ(power(10, 400), HUGE_VAL);
  EXPECT_EQ(power(-10, 401), -HUGE_VAL);
  EXPECT_EQ(power(0.5, 2000), 0.0);
  EXPECT_EQ(power(0, 0), 1.0);
  EXPECT_EQ(power(-2, 0.5), std::nullopt);
  // The library's pow gives infinity, not NaN, here and for the two zero bases below, yet no
  // result is expected; the overflow of 10 ^ 400 stays infinity.
  EXPECT_EQ(power(-HUGE_VAL, 0.5), std::nullopt);
  EXPECT_EQ(power(0, -1), std::nullopt);
  EXPECT_EQ(power(-0.0, -2), std::nullopt);
  EXPECT_EQ(power(-8, 3), -512.0);
  EXPECT_EQ(power(-1, HUGE_VAL), 1.0);
}

TEST(Mod, HasTheSignOfTheDivisor) {
  // Here places holds the divisor. -7 by 3 leaves -1, and adding 3 gives 2. The quotient of 1e17
  // by 3 is too large for a double to hold exactly, so a remainder taken from it could miss the 1.
  const roundcase cases[] = {
      {7, 3, 1}, {-7, 3, 2}, {7, -3, -2}, {-7, -3, -1}, {5.5, 2, 1.5}, {1e17, 3, 1},
  };
  for (const roundcase& c : cases)
    EXPECT_EQ(mod(c.x, c.places), c.expected) << c.x << " mod " << c.places;
  EXPECT_EQ(mod(1, 0), std::nullopt);
  EXPECT_EQ(mod(HUGE_VAL, 2), std::nullopt);
}

}  // namespace
}  // namespace quintaro::formulamath
