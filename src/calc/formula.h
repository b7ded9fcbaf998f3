#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The expression language of formula fields: compiled once into postfix steps
// over a stack of numbers, then run on every repaint without allocating.
namespace quintaro {

// Caps that keep a hostile formula bounded in time and memory.
inline constexpr std::size_t maxformulalength = 1000;  // characters of one formula's text
inline constexpr int maxformuladepth = 40;  // parentheses, calls, minus signs and powers nested

enum class formulaop : std::uint8_t {
  number,  // push numbers[arg]
  name,    // push values[arg]
  negate,
  add,
  subtract,
  multiply,
  divide,
  power,
  sqrt,
  abs,
  exp,
  ln,
  log,
  sin,
  cos,
  tan,
  atan,
  rad,
  deg,
};

struct formulastep {
  formulaop op;
  std::uint32_t arg = 0;
};

// A name a formula reads and where it first stands in the text (from 0).
struct formulaname {
  std::string name;
  std::size_t at = 0;
};

// One formula. Until its names are bound, a `name` step's arg numbers the
// formula's own names, in the order they first appear.
struct compiledformula {
  std::vector<formulastep> steps;
  std::vector<double> numbers;
  std::vector<formulaname> names;
  std::size_t stackdepth = 0;  // the most numbers on the stack at once
};

// What is wrong with a text and where: an index into it (its size for its end).
struct formulaerror {
  std::size_t at = 0;
  std::string reason;
};

std::variant<compiledformula, formulaerror> compileformula(std::string_view text);

// Runs the steps, `values` indexed by the `name` steps' args and `stack` with
// room for stackdepth numbers. No result for a zero divisor, a square root or
// logarithm outside its domain, or a power without a real value; a result out
// of range raises the real services' run-time error.
std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack);

// A name fit for a message: a plain word as it stands, anything else quoted
// (text/quoted.h), so no byte of it can reach a terminal as a control.
std::string formulanametext(std::string_view name);

}  // namespace quintaro
