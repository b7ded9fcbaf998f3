#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quintaro {

// What one expression of the formula language without field names comes to.
struct exprresult {
  enum class kind : std::uint8_t { value, syntax, noresult, runerror };
  kind what = kind::value;
  std::string text;        // value: its number text; syntax, noresult: the reason
  std::size_t column = 0;  // syntax: where, from 1, in characters
  int error = 0;           // runerror: its number
};

exprresult evalexpression(std::string_view text);

// -e: each expression in order, "-" standing for the lines of `in` (blank
// lines skipped). Every expression gives one line on `out`, its result or an
// empty line for a fault, whose own line goes to `tell`. What is written is
// sent before each wait for input, so the program serves as a coprocess.
// The exit status: 2 after a syntax fault (or an input or output error), else
// 1 after no result or a run-time error, else 0.
int runexpressions(std::span<const std::string> expressions, int in, int out,
                   const std::function<void(const std::string&)>& tell);

}  // namespace quintaro
