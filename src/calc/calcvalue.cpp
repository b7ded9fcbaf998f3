#include "calc/calcvalue.h"

#include <numbers>

#include "calc/calcfields.h"
#include "calc/formatreal.h"
#include "calc/parsereal.h"
#include "numbers/reals.h"

namespace quintaro {

namespace {

// An operand is present when its field has stored text that reads as a number.
std::optional<double> operand(const formdb& db, std::string_view name) noexcept {
  const auto text = db.textof(name);
  if (!text) return std::nullopt;
  return parsereal(*text);
}

std::string shown(double x) {
  return std::string(formatreal(x).view());
}

std::string zero() {
  return "0";
}

bool positive(double x) noexcept {
  return real::less(0.0, x);
}

bool iszero(double x) noexcept {
  return real::equal(x, 0.0);
}

// Degrees to radians: the product first, then the division by an integer 180.
double radians(double degrees) {
  return real::divide(real::multiply(degrees, std::numbers::pi), real::fromint(180));
}

// The guard of the powers and the root, |X * Y| > 0. The product is always
// formed, so its range errors count.
bool productnonzero(double x, double y) {
  return positive(real::abs(real::multiply(x, y)));
}

// |base| to the power `exponent`, behind the guard. A zero exponent of a
// non-zero base gives 1 rather than the guard's "0".
std::string power(double x, double y, double base, double exponent) {
  if (!productnonzero(x, y)) {
    if (iszero(exponent) && !iszero(base)) return "1";
    return zero();
  }
  return shown(real::exp(real::multiply(real::ln(real::abs(base)), exponent)));
}

std::string twooperands(calcfield field, double x, double y) {
  switch (field) {
    case calcfield::mult:
      return shown(real::multiply(x, y));
    case calcfield::sum:
      return shown(real::add(x, y));
    case calcfield::dif:
      return shown(real::subtract(x, y));
    case calcfield::quo:
      return positive(real::abs(y)) ? shown(real::divide(x, y)) : zero();
    case calcfield::qur:
      return positive(real::abs(x)) ? shown(real::divide(y, x)) : zero();
    case calcfield::xtoy:
      return power(x, y, x, y);
    case calcfield::ytox:
      return power(x, y, y, x);
    case calcfield::yrtx:
      // A division by the root index, so a negative index gives the reciprocal root.
      if (!productnonzero(x, y)) return zero();
      return shown(real::exp(real::divide(real::ln(real::abs(x)), y)));
    default:
      return zero();
  }
}

std::string oneoperand(calcfield field, double x) {
  switch (field) {
    case calcfield::etox:
      return shown(real::exp(x));
    case calcfield::lnx:
    case calcfield::logx: {
      const double magnitude = real::abs(x);
      if (!positive(magnitude)) return zero();
      // The logarithm first, so an infinite operand stops with the logarithm's error.
      const double log = field == calcfield::lnx ? real::ln(magnitude) : real::log10(magnitude);
      return shown(real::multiply(log, real::divide(magnitude, x)));
    }
    case calcfield::sinx:
      return shown(real::sin(radians(x)));
    case calcfield::cosx:
      return shown(real::cos(radians(x)));
    case calcfield::tanx:
      return shown(real::tan(radians(x)));
    case calcfield::actx:
      return shown(real::arctan(radians(x)));
    default:
      return zero();
  }
}

std::string memorytext(const formdb& db) {
  const auto text = db.textof("Memory");
  if (!text) return zero();
  const auto number = parsereal(*text);
  if (!number || iszero(*number)) return zero();
  return std::string(*text);
}

std::string datetext(const clockface& now) {
  return formatint(now.month) + "/" + formatint(now.day);
}

std::string timetext(const clockface& now) {
  return formatint(now.hours) + (now.minutes <= 9 ? ":0" : ":") + formatint(now.minutes);
}

// The text of a calculator field; there always is one.
std::string calctext(const formdb& db, const clockface& now, calcfield field) {
  switch (field) {
    case calcfield::mult:
    case calcfield::sum:
    case calcfield::dif:
    case calcfield::quo:
    case calcfield::qur:
    case calcfield::xtoy:
    case calcfield::ytox:
    case calcfield::yrtx: {
      const auto x = operand(db, "FirstNo");
      const auto y = operand(db, "SecondNo");
      if (!x || !y) return zero();
      return twooperands(field, *x, *y);
    }
    case calcfield::pi:
      // The constant, whatever text is stored for the field.
      return shown(std::numbers::pi);
    case calcfield::memory:
      return memorytext(db);
    case calcfield::date:
      return datetext(now);
    case calcfield::time:
      return timetext(now);
    case calcfield::etox:
    case calcfield::lnx:
    case calcfield::logx:
    case calcfield::sinx:
    case calcfield::cosx:
    case calcfield::tanx:
    case calcfield::actx:
      break;
  }
  const auto x = operand(db, "FirstNo");
  if (!x) return zero();
  return oneoperand(field, *x);
}

}  // namespace

std::optional<std::string> calcvalue(const formdb& db, const clockface& now,
                                     std::string_view name) {
  if (const auto field = calcfieldof(name)) return calctext(db, now, *field);
  const auto text = db.textof(name);
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace quintaro
