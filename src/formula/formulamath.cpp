#include "formula/formulamath.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace quintaro::formulamath {

namespace {

// Infinities count as whole: pow gives them their limits.
bool whole(double x) noexcept {
  return std::trunc(x) == x;
}

}  // namespace

std::optional<double> power(double x, double y) noexcept {
  if (x < 0.0 && !whole(y)) return std::nullopt;
  if (x == 0.0 && y < 0.0) return std::nullopt;
  const double r = std::pow(x, y);
  if (std::isnan(r)) return std::nullopt;
  return r;
}

namespace {

// Below this every double's fraction is exact to take apart.
constexpr double wholes = 4503599627370496.0;  // 2^52

constexpr std::array<double, 16> tens = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |x| * 10^n rounded, when that takes no more than doubles: y, the scaled
// magnitude as computed, with its exact error (an fma), tells on which side
// of the half it lies. The whole number found, divided by (or times) an exact
// power of ten, is correctly rounded: the double nearest the decimal.
std::optional<double> roundscaled(double x, int n) noexcept {
  const double m = std::fabs(x);
  const double p = tens[static_cast<std::size_t>(n < 0 ? -n : n)];
  double y = 0.0, error = 0.0;  // |x| * 10^n is exactly y + error (over p below)
  if (n > 0) {
    y = m * p;
    error = std::fma(m, p, -y);
  } else {
    y = m / p;
    error = std::fma(-y, p, m);
  }
  if (!(y < wholes)) return std::nullopt;
  const double below = std::floor(y);
  // Both on the grid of y's last place, so a difference that is not 0 is at
  // least that place, more than the error.
  const double half = (y - below) - 0.5;
  const bool up = half > 0.0 || (half == 0.0 && error >= 0.0);
  const double r = below + (up ? 1.0 : 0.0);
  return std::copysign(n > 0 ? r / p : r * p, x);
}

// The exact decimal expansion of |x|, rounded at its n-th decimal as text.
std::optional<double> roundexactly(double x, int n) noexcept {
  // x is M * 2^(e-53) with M whole, so 53 - e digits after the point hold it all.
  int e = 0;
  std::frexp(x, &e);
  const int fraction = std::max({0, n + 1, 53 - e});
  // At most 309 digits before the point, 1126 after (the smallest subnormal).
  std::array<char, 1500> text{};
  text[0] = '0';  // room for a carry
  const auto printed = std::to_chars(text.data() + 1, text.data() + text.size(), std::fabs(x),
                                     std::chars_format::fixed, fraction);
  if (printed.ec != std::errc()) return std::nullopt;
  char* end = printed.ptr;
  // The digits alone, and how many of them stand before the point.
  std::size_t before = static_cast<std::size_t>(end - text.data());
  for (char* p = text.data(); p != end; ++p) {
    if (*p != '.') continue;
    before = static_cast<std::size_t>(p - text.data());
    std::copy(p + 1, end, p);
    --end;
    break;
  }
  const long keep = static_cast<long>(before) + n;  // the digits down to 10^-n
  if (keep <= 0) return std::copysign(0.0, x);
  // The first digit dropped decides: the tail is exact, so 5 or more is at
  // least a half.
  if (text[static_cast<std::size_t>(keep)] >= '5') {
    long i = keep - 1;
    while (text[static_cast<std::size_t>(i)] == '9') text[static_cast<std::size_t>(i--)] = '0';
    ++text[static_cast<std::size_t>(i)];
  }
  // The kept digits times 10^-n, read to the nearest double.
  std::array<char, 1520> decimal{};
  char* out = decimal.data();
  if (std::signbit(x)) *out++ = '-';
  out = std::copy(text.data(), text.data() + keep, out);
  *out++ = 'e';
  out = std::to_chars(out, decimal.data() + decimal.size(), -n).ptr;
  double result = 0.0;
  if (std::from_chars(decimal.data(), out, result).ec == std::errc::result_out_of_range)
    return std::copysign(HUGE_VAL, x);
  return result;
}

}  // namespace

std::optional<double> roundto(double x, double places) noexcept {
  if (!whole(places) || places < -15.0 || places > 15.0) return std::nullopt;
  const int n = static_cast<int>(places);
  if (!std::isfinite(x)) return x;
  if (n == 0) return std::round(x);
  // From 2^52 on every double is whole.
  if (n > 0 && std::fabs(x) >= wholes) return x;
  if (const auto r = roundscaled(x, n)) return r;
  return roundexactly(x, n);
}

std::optional<double> mod(double a, double b) noexcept {
  if (b == 0.0) return std::nullopt;
  double r = std::fmod(a, b);  // exact, with the sign of a
  if (r != 0.0 && (r < 0.0) != (b < 0.0)) r += b;
  if (std::isnan(r)) return std::nullopt;
  return r;
}

}  // namespace quintaro::formulamath
