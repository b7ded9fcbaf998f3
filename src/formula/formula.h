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
  number,      // push numbers[arg]
  name,        // push values[arg]
  jump,        // go on at step arg
  jumpifzero,  // take the top; go on at step arg when it is 0
  negate,
  // Two operands: the top is the right one.
  add,
  subtract,
  multiply,
  divide,
  power,
  equal,
  notequal,
  less,
  lessequal,
  greater,
  greaterequal,
  min,
  max,
  mod,
  roundto,
  // One operand.
  sqrt,
  abs,
  exp,
  ln,
  log,
  sin,
  cos,
  tan,
  asin,
  acos,
  atan,
  rad,
  deg,
  round,
  floor,
  ceil,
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

// A formula that reads no field (numbers, operators, functions, pi): any name
// in it is refused as unknown. Its text is UTF-8 (a form's formulas are
// code page 437), which only the naming of a bad character tells.
std::variant<compiledformula, formulaerror> compileexpression(std::string_view text);
// The same with its names kept, for a caller that binds them (a plot's sweep).
std::variant<compiledformula, formulaerror> compilenamedexpression(std::string_view text);

// Why a run had no result.
enum class formulanoresult : std::uint8_t {
  novalue,  // a name without a value
  divisionbyzero,
  modbyzero,
  zeropower,      // 0 to a negative power
  negativepower,  // a negative number to a power that is not whole
  rounddecimals,  // round's decimals not whole from -15 to 15
  sqrtdomain,
  lndomain,
  logdomain,
  asindomain,
  acosdomain,
  notanumber,
};
struct formulawhy {
  formulanoresult reason = formulanoresult::notanumber;
  std::uint32_t name = 0;  // novalue: the `name` step's arg
};

// The reason's words: "division by zero", "outside the domain of sqrt"...;
// for novalue "a name has no value" (the caller knows which name).
std::string_view formulanoresulttext(formulanoresult reason);

// Runs the steps, `values` indexed by the `name` steps' args (a NaN for a
// name without a value) and `stack` with room for stackdepth numbers. No
// result for a name without a value on the way taken, a zero divisor, a
// function outside its domain or any result that would be not-a-number
// (why, into `why` when given); a sum, difference, product or quotient out
// of range raises the real services' run-time error.
std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack, formulawhy* why = nullptr);

// The same for a formula without names, on a stack of its own.
std::optional<double> runformula(const compiledformula& f, formulawhy* why = nullptr);

// A name fit for a message: a plain word as it stands, anything else quoted
// (text/quoted.h), so no byte of it can reach a terminal as a control.
std::string formulanametext(std::string_view name);

}  // namespace quintaro
