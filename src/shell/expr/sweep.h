#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "numbers/formatreal.h"

namespace quintaro {

// The most values one sweep takes.
inline constexpr std::size_t maxsweepvalues = 100'000'000;

// NAME=FROM:TO[:STEP] or NAME=FROM:TO/COUNT: the values FROM + k * STEP
// from FROM to TO (STEP 1 or -1 when not given; COUNT values spread evenly
// from FROM to TO), each written in the program's number text.
struct sweep {
  std::string name;  // as given
  double from = 0.0;
  double step = 0.0;
  std::size_t count = 0;

  double value(std::size_t k) const noexcept { return from + static_cast<double>(k) * step; }
  realtext text(std::size_t k) const noexcept { return formatreal(value(k)); }
  // Value k as its text reads when typed: what a form's field holds.
  double typed(std::size_t k) const noexcept;
};

// The sweep a NAME=VALUE stands for: none when its value is not of a
// sweep's shape (each part a number), else the sweep or why it is none
// (a STEP of 0 or that leads away from TO, a COUNT that is not a whole
// number from 1, more than maxsweepvalues values).
std::optional<std::variant<sweep, std::string>> parsesweep(std::string_view setting);

}  // namespace quintaro
