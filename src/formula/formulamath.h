#pragma once

#include <optional>

// The numbers of the formula language's own operations, beyond the real
// services: each gives no result where the operation has no real value.
namespace quintaro::formulamath {

// x ^ y by the C library's pow: too large is infinity, too small 0 or a
// subnormal. None for a negative base with an exponent that is not whole,
// and for 0 to a negative power; 0 ^ 0 is 1.
std::optional<double> power(double x, double y) noexcept;

// x rounded to `places` decimals (whole, -15 to 15, else none): the exact
// value of x, halves away from zero, then the double nearest that decimal.
std::optional<double> roundto(double x, double places) noexcept;

// a - b * floor(a / b), with the sign of b; none for b = 0.
std::optional<double> mod(double a, double b) noexcept;

}  // namespace quintaro::formulamath
