/*
 * Tells a sweep from a plain setting and reduces it to a start, a step and a count, from which
 * each value is worked out when asked for. parsesweep has three answers: none for a value of
 * another shape, which a caller can then treat as plain, a sweep, or the reason why a value of the
 * right shape makes none.
 */
#include "shell/expr/sweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numbers/parsereal.h"

namespace quintaro {

namespace {

// The parts of a value cut at `sep`, each a finite number; none otherwise.
std::optional<std::vector<double>> numbers(std::string_view text, char sep) {
  std::vector<double> out;
  for (;;) {
    const std::size_t at = text.find(sep);
    const auto x = parsereal(text.substr(0, at));
    if (!x || !std::isfinite(*x)) return std::nullopt;
    out.push_back(*x);
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

double sweep::typed(std::size_t k) const noexcept {
  return parsereal(text(k).view()).value_or(value(k));
}

std::optional<std::variant<sweep, std::string>> parsesweep(std::string_view setting) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view value = setting.substr(equals + 1);
  const std::size_t slash = value.find('/');
  const auto range = numbers(value.substr(0, slash), ':');
  // A COUNT and a STEP exclude each other, so 1:5:2/3 is no sweep.
  if (!range || range->size() < 2 || range->size() > (slash == std::string_view::npos ? 3 : 2))
    return std::nullopt;
  std::optional<double> count;
  if (slash != std::string_view::npos) {
    count = parsereal(value.substr(slash + 1));
    if (!count) return std::nullopt;
  }
  sweep s{std::string(setting.substr(0, equals)), (*range)[0], 0.0, 0};
  const double to = (*range)[1];
  const auto tell = [&](const std::string& why) -> std::variant<sweep, std::string> {
    return "the sweep " + std::string(value) + " " + why;
  };
  double n = 0.0;  // how many values
  if (count) {
    if (std::trunc(*count) != *count || *count < 1.0) return tell("needs a whole COUNT from 1");
    n = *count;
    // 0:1/5 gives a step of 0.25. A single value stays at FROM, without a division by zero.
    s.step = n > 1.0 ? (to - s.from) / (n - 1.0) : 0.0;
  } else {
    s.step = range->size() == 3 ? (*range)[2] : (to < s.from ? -1.0 : 1.0);
    if (s.step == 0.0) return tell("has a STEP of 0");
    // For 0:0.3:0.1 this comes to just under 3; the small allowance below lifts it over, giving
    // four values.
    const double steps = (to - s.from) / s.step;
    if (steps < 0.0) return tell("steps away from its end");
    // A step that is a binary fraction (0.1) still reaches its end.
    n = std::floor(steps + 1e-9 * std::max(1.0, steps)) + 1.0;
  }
  // Written as a negation so that NaN is refused too, before the cast, which is undefined for a
  // number out of range.
  if (!(n <= static_cast<double>(maxsweepvalues)))
    return tell("has more than " + std::to_string(maxsweepvalues) + " values");
  s.count = static_cast<std::size_t>(n);
  return s;
}

}  // namespace quintaro
