#include "numbers/reals.h"

#include <cmath>
#include <limits>

#include "errors/runerror.h"

namespace quintaro::real {
namespace {

constexpr double smallestnormal = std::numeric_limits<double>::min();  // 2^-1022

// A result the calculator cannot carry on with: infinite, not a number, or
// too small to be normal.
bool outofrange(double r) noexcept {
  return !std::isfinite(r) || (r != 0.0 && std::fabs(r) < smallestnormal);
}

double checked(double r, int error) {
  if (outofrange(r)) throw runerror(error);
  return r;
}

}  // namespace

double add(double a, double b) {
  return checked(a + b, errors::arithmetic);
}

double subtract(double a, double b) {
  return checked(a - b, errors::arithmetic);
}

double multiply(double a, double b) {
  return checked(a * b, errors::arithmetic);
}

double divide(double a, double b) {
  if (b == 0.0) throw runerror(errors::division);  // -0 too, and 0/0
  return checked(a / b, errors::division);
}

double fromint(int value) noexcept {
  return static_cast<double>(value);
}

bool equal(double a, double b) noexcept {
  return a == b;
}

bool less(double a, double b) noexcept {
  return a < b;
}

double abs(double x) noexcept {
  return std::fabs(x);
}

int abs(int x) noexcept {
  // Negating in unsigned arithmetic keeps the most negative value defined (it stays itself).
  return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x;
}

double exp(double x) noexcept {
  const double r = std::exp(x);
  // An underflow is zero, never a subnormal that later arithmetic would reject.
  return r < smallestnormal ? 0.0 : r;
}

double ln(double x) {
  if (x <= 0.0 || std::isinf(x)) throw runerror(errors::logarithm);
  return std::log(x);
}

double log10(double x) {
  return ln(x) * 0.4342944819032518;
}

double sqrt(double x) noexcept {
  return std::sqrt(x);
}

// The library's functions reduce large arguments accurately, so every finite
// argument gets its true value rather than a not-a-number beyond 65536.
double sin(double x) noexcept {
  return std::sin(x);
}

double cos(double x) noexcept {
  return std::cos(x);
}

double tan(double x) noexcept {
  return std::tan(x);
}

double arctan(double x) noexcept {
  return std::atan(x);
}

}  // namespace quintaro::real
