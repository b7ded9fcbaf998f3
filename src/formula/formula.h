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
// The longest text a formula makes; what & would join beyond it is left off.
inline constexpr std::size_t maxformulatext = 32767;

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
  // Steps added with texts, ranges and the logic functions; each handles
  // its own operands.
  blankname,  // push values[arg], a NaN (no value) too
  isblank,    // push whether values[arg] is a NaN
  blank,      // stop without a result
  both,       // and of two
  either,     // or of two
  invert,     // not
  choose,     // take the top i; go on at step arg + i (a jump to choice i)
  mark,       // note where an aggregate's values start
  range,      // push the values of ranges[arg], NaNs too
  sumof,      // from the mark: the values left out where NaN
  countof,
  averageof,
  minof,
  maxof,
  text,        // push the literal texts[arg]
  nametext,    // push the shown text of name arg
  numbertext,  // the number on top as its field text
  join,        // two texts as one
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

// Fields from `first` to `last` (the formula's names) in their form's order;
// `slots`, filled when the names are bound, what the range reads.
struct formularange {
  std::uint32_t first = 0, last = 0;
  std::vector<std::uint32_t> slots;
};

// One formula. Until its names are bound, a `name` step's arg numbers the
// formula's own names, in the order they first appear (so do the args of
// blankname, isblank and nametext steps).
struct compiledformula {
  std::vector<formulastep> steps;
  std::vector<double> numbers;
  std::vector<formulaname> names;
  std::vector<std::string> texts;
  std::vector<formularange> ranges;
  std::size_t stackdepth = 0;  // the most numbers on the stack at once
  bool text = false;           // its result is a text
};

// The texts of a run: the shown texts of the names a formula joins (by
// slot, as `values`), the run's own texts and the text of a text result.
struct formulatexts {
  std::span<const std::string> shown;
  std::vector<std::string> pool;
  std::string result;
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
  blank,         // blank()
  choosenumber,  // choose's number not one of its choices
  averagenone,   // average of no values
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

// The same for a formula that may give or join texts: a text result goes to
// texts.result (the number returned is then 0).
std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack, formulawhy* why, formulatexts& texts);

// The same for a formula without names, on a stack of its own.
std::optional<double> runformula(const compiledformula& f, formulawhy* why = nullptr);

// A name fit for a message: a plain word as it stands, anything else quoted
// (text/quoted.h), so no byte of it can reach a terminal as a control.
std::string formulanametext(std::string_view name);

}  // namespace quintaro
