#include "calc/calcvalue.h"

#include <algorithm>
#include <numbers>

#include "calc/calcfields.h"
#include "calc/fieldformats.h"
#include "calc/formulas.h"
#include "numbers/formatreal.h"
#include "numbers/numberformat.h"
#include "numbers/parsereal.h"
#include "numbers/reals.h"
#include "text/integers.h"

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
// non-zero base gives 1 rather than the guard's no result.
std::optional<double> power(double x, double y, double base, double exponent) {
  if (!productnonzero(x, y)) {
    if (iszero(exponent) && !iszero(base)) return 1.0;
    return std::nullopt;
  }
  return real::exp(real::multiply(real::ln(real::abs(base)), exponent));
}

std::optional<double> twooperands(calcfield field, double x, double y) {
  switch (field) {
    case calcfield::mult:
      return real::multiply(x, y);
    case calcfield::sum:
      return real::add(x, y);
    case calcfield::dif:
      return real::subtract(x, y);
    case calcfield::quo:
      if (!positive(real::abs(y))) return std::nullopt;
      return real::divide(x, y);
    case calcfield::qur:
      if (!positive(real::abs(x))) return std::nullopt;
      return real::divide(y, x);
    case calcfield::xtoy:
      return power(x, y, x, y);
    case calcfield::ytox:
      return power(x, y, y, x);
    case calcfield::yrtx:
      // A division by the root index, so a negative index gives the reciprocal root.
      if (!productnonzero(x, y)) return std::nullopt;
      return real::exp(real::divide(real::ln(real::abs(x)), y));
    default:
      return std::nullopt;
  }
}

std::optional<double> oneoperand(calcfield field, double x) {
  switch (field) {
    case calcfield::etox:
      return real::exp(x);
    case calcfield::lnx:
    case calcfield::logx: {
      const double magnitude = real::abs(x);
      if (!positive(magnitude)) return std::nullopt;
      // The logarithm first, so an infinite operand stops with the logarithm's error.
      const double log = field == calcfield::lnx ? real::ln(magnitude) : real::log10(magnitude);
      return real::multiply(log, real::divide(magnitude, x));
    }
    case calcfield::sinx:
      return real::sin(radians(x));
    case calcfield::cosx:
      return real::cos(radians(x));
    case calcfield::tanx:
      return real::tan(radians(x));
    case calcfield::actx:
      return real::arctan(radians(x));
    default:
      return std::nullopt;
  }
}

// The number of a result field or of the constant; none when an operand is
// missing or a guard fails.
std::optional<double> resultnumber(const calcinputs& in, calcfield field) {
  if (field == calcfield::pi) return std::numbers::pi;
  if (!in.x) return std::nullopt;
  if (field >= calcfield::etox) return oneoperand(field, *in.x);
  if (!in.y) return std::nullopt;
  return twooperands(field, *in.x, *in.y);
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
std::string calctext(const formdb& db, const calcinputs& in, calcfield field) {
  switch (field) {
    case calcfield::memory:
      return memorytext(db);
    case calcfield::date:
      return datetext(in.now);
    case calcfield::time:
      return timetext(in.now);
    default: {
      // The constant, whatever text is stored for the field.
      const auto number = resultnumber(in, field);
      return number ? shown(*number) : zero();
    }
  }
}

}  // namespace

std::optional<double> calcnumber(const formdb& db, calcfield field) {
  switch (field) {
    case calcfield::memory: {
      // The number the memory shows: its text's, or 0.
      const auto text = db.textof("Memory");
      const auto number = text ? parsereal(*text) : std::nullopt;
      return number ? *number : 0.0;
    }
    case calcfield::date:
    case calcfield::time:
      return std::nullopt;
    default:
      return resultnumber(readinputs(db, clockface{}), field);
  }
}

calcinputs readinputs(const formdb& db, const clockface& now) {
  return {now, operand(db, "FirstNo"), operand(db, "SecondNo")};
}

fieldvalue valueof(const formdb& db, const calcinputs& in, std::string_view name, bool withraw) {
  const auto both = [withraw](std::string text, bool number) {
    std::optional<std::string> raw;
    if (withraw) raw = text;
    return fieldvalue{std::move(text), std::move(raw), number};
  };
  const fieldformats* formats = db.formats();
  const numberformat* code = nullptr;
  const auto number = [&](double x) {
    fieldvalue v;
    v.shown = code ? formatnumber(x, *code) : shown(x);
    if (withraw) v.raw = code ? shown(x) : *v.shown;
    v.number = true;
    v.formatted = code != nullptr;
    return v;
  };
  // A formula is never for a calculator field, so it may be looked for first.
  if (const auto* formulas = db.compiledformulas()) {
    if (const auto text = formulas->textof(name)) return both(std::string(*text), false);
    if (const auto result = formulas->lookup(name)) {
      if (!result->value) return both("", false);
      code = result->format;
      return number(*result->value);
    }
  }
  if (formats) code = formats->of(name);
  if (const auto field = calcfieldof(name)) {
    if (code && isresult(*field))
      if (const auto x = resultnumber(in, *field)) return number(*x);
    return both(calctext(db, in, *field), *field != calcfield::date && *field != calcfield::time);
  }
  const auto text = db.textof(name);
  if (!text) return {};
  return both(std::string(*text), false);
}

std::optional<std::string> calcvalue(const formdb& db, const calcinputs& in,
                                     std::string_view name) {
  return valueof(db, in, name, false).shown;
}

std::optional<std::string> screentext(const formdb& db, const calcinputs& in,
                                      const rec::field& field) {
  fieldvalue v = valueof(db, in, field.name, false);
  if (!v.shown || !v.number) return std::move(v.shown);
  const auto cells = static_cast<std::size_t>(std::max<int>(field.length, 0));
  if (v.shown->size() > cells) return fitresult(*v.shown, cells);
  // A formatted number stands at the right of its cells, as in a column of figures.
  if (v.formatted) v.shown->insert(0, cells - v.shown->size(), ' ');
  return std::move(v.shown);
}

std::optional<std::string> calcvalue(const formdb& db, const clockface& now,
                                     std::string_view name) {
  return calcvalue(db, readinputs(db, now), name);
}

}  // namespace quintaro
