/*
 * Runs a compiled formula on a stack of doubles and gives its number, or none with a reason. The
 * loop in runformula does constants, names and jumps itself, sends arithmetic to twooperands or
 * oneoperand, and hands the later operations to laterstep, which shares the stack and the step
 * index with it through runstate. Texts live in a pool and the stack holds their indexes. NaN
 * stands for a name without a value.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula/formulafunctions.h"
#include "formula/formulamath.h"
#include "numbers/formatreal.h"
#include "numbers/reals.h"

namespace quintaro {

namespace {

using formulaparts::takestwo;

bool iszero(double x) noexcept {
  return real::equal(x, 0.0);
}

double truth(bool b) noexcept {
  return b ? 1.0 : 0.0;
}

// The operators of two operands, `a` the left one. The first four are the
// real services' checked arithmetic.
std::optional<double> twooperands(formulaop op, double a, double y) {
  // The comparisons rest on real::less and real::equal alone: a <= y is asked as not y < a. On a
  // tie min and max give a.
  switch (op) {
    case formulaop::add:
      return real::add(a, y);
    case formulaop::subtract:
      return real::subtract(a, y);
    case formulaop::multiply:
      return real::multiply(a, y);
    case formulaop::divide:
      if (iszero(y)) return std::nullopt;
      return real::divide(a, y);
    case formulaop::power:
      return formulamath::power(a, y);
    case formulaop::equal:
      return truth(real::equal(a, y));
    case formulaop::notequal:
      return truth(!real::equal(a, y));
    case formulaop::less:
      return truth(real::less(a, y));
    case formulaop::lessequal:
      return truth(!real::less(y, a));
    case formulaop::greater:
      return truth(real::less(y, a));
    case formulaop::greaterequal:
      return truth(!real::less(a, y));
    case formulaop::min:
      return real::less(y, a) ? y : a;
    case formulaop::max:
      return real::less(a, y) ? y : a;
    case formulaop::mod:
      return formulamath::mod(a, y);
    default:  // roundto
      return formulamath::roundto(a, y);
  }
}

bool within(double x, double low, double high) noexcept {
  return !real::less(x, low) && !real::less(high, x);
}

std::optional<double> oneoperand(formulaop op, double x) {
  switch (op) {
    case formulaop::negate:
      return -x;
    case formulaop::sqrt:
      if (real::less(x, 0.0)) return std::nullopt;
      return real::sqrt(x);
    case formulaop::abs:
      return real::abs(x);
    case formulaop::exp:
      return real::exp(x);
    case formulaop::ln:
      // Asked this way round to refuse zero as well as negatives; sqrt's test lets zero through.
      if (!real::less(0.0, x)) return std::nullopt;
      return real::ln(x);
    case formulaop::log:
      if (!real::less(0.0, x)) return std::nullopt;
      return real::log10(x);
    case formulaop::sin:
      return real::sin(x);
    case formulaop::cos:
      return real::cos(x);
    case formulaop::tan:
      return real::tan(x);
    case formulaop::asin:
      if (!within(x, -1.0, 1.0)) return std::nullopt;
      return std::asin(x);
    case formulaop::acos:
      if (!within(x, -1.0, 1.0)) return std::nullopt;
      return std::acos(x);
    case formulaop::atan:
      return real::arctan(x);
    case formulaop::rad:
      // As the calculator turns degrees into radians: the product first.
      return real::divide(real::multiply(x, std::numbers::pi), real::fromint(180));
    case formulaop::deg:
      return real::divide(real::multiply(x, real::fromint(180)), std::numbers::pi);
    case formulaop::round:
      return std::round(x);
    case formulaop::floor:
      return std::floor(x);
    default:  // ceil
      return std::ceil(x);
  }
}

// Why `op` on these operands gave none; not-a-number where its own guard
// held.
formulanoresult whynone(formulaop op, double a, double y) {
  using enum formulanoresult;
  // The guards are asked again here, so each case has to match the one in twooperands, oneoperand
  // or formulamath that gave none. An operation of one operand has its operand in y. For power, 0
  // ^ -1 is zeropower and (-8) ^ 0.5 is negativepower.
  switch (op) {
    case formulaop::divide:
      return iszero(y) ? divisionbyzero : notanumber;
    case formulaop::mod:
      return iszero(y) ? modbyzero : notanumber;
    case formulaop::power:
      if (iszero(a) && real::less(y, 0.0)) return zeropower;
      return real::less(a, 0.0) && std::trunc(y) != y ? negativepower : notanumber;
    case formulaop::roundto:
      return std::trunc(y) != y || real::less(y, -15.0) || real::less(15.0, y) ? rounddecimals
                                                                               : notanumber;
    case formulaop::sqrt:
      return real::less(y, 0.0) ? sqrtdomain : notanumber;
    case formulaop::ln:
      return real::less(0.0, y) ? notanumber : lndomain;
    case formulaop::log:
      return real::less(0.0, y) ? notanumber : logdomain;
    case formulaop::asin:
      return within(y, -1.0, 1.0) ? notanumber : asindomain;
    case formulaop::acos:
      return within(y, -1.0, 1.0) ? notanumber : acosdomain;
    default:
      return notanumber;
  }
}

}  // namespace

std::string_view formulanoresulttext(formulanoresult reason) {
  switch (reason) {
    case formulanoresult::novalue:
      return "a name has no value";
    case formulanoresult::divisionbyzero:
      return "division by zero";
    case formulanoresult::modbyzero:
      return "mod by zero";
    case formulanoresult::zeropower:
      return "zero to a negative power";
    case formulanoresult::negativepower:
      return "a negative number to a power that is not whole";
    case formulanoresult::rounddecimals:
      return "decimals of round not whole from -15 to 15";
    case formulanoresult::sqrtdomain:
      return "outside the domain of sqrt";
    case formulanoresult::lndomain:
      return "outside the domain of ln";
    case formulanoresult::logdomain:
      return "outside the domain of log";
    case formulanoresult::asindomain:
      return "outside the domain of asin";
    case formulanoresult::acosdomain:
      return "outside the domain of acos";
    case formulanoresult::blank:
      return "blank()";
    case formulanoresult::choosenumber:
      return "choose's number is not one of its choices";
    case formulanoresult::averagenone:
      return "average of no values";
    case formulanoresult::notanumber:
      break;
  }
  return "not a number";
}

namespace {

// Where a run stands, for the steps of texts, ranges and the logic functions.
struct runstate {
  runstate(const compiledformula& code, std::span<const double> v, std::span<double> st,
           formulatexts& t)
      : f(code), values(v), stack(st), texts(t) {}

  const compiledformula& f;
  std::span<const double> values;
  std::span<double> stack;
  formulatexts& texts;
  std::size_t top = 0, next = 0;
  std::array<std::size_t, maxformuladepth + 2> marks;  // set before each is read
  // Marks in use: mark adds one and fold takes the last, so a nested aggregate closes before the
  // one around it.
  std::size_t marked = 0;

  // The stack slot gets the text's index in the pool. Popping the slot leaves the text in the
  // pool, so indexes handed out earlier stay valid for the run.
  void pushtext(std::string t) {
    texts.pool.push_back(std::move(t));
    stack[top++] = static_cast<double>(texts.pool.size() - 1);
  }
  std::string& textat(std::size_t k) { return texts.pool[static_cast<std::size_t>(stack[k])]; }
};

// The values from the aggregate's mark folded into one, NaNs left out.
std::optional<formulanoresult> fold(runstate& r, formulaop op) {
  const std::size_t from = r.marks[--r.marked];
  double acc = 0.0;
  std::size_t count = 0;
  // With 3, NaN and 5 above the mark, an average adds up 8 over a count of 2 and leaves 4.
  for (std::size_t k = from; k < r.top; ++k) {
    const double x = r.stack[k];
    if (std::isnan(x)) continue;
    if (op == formulaop::minof)
      acc = count == 0 || real::less(x, acc) ? x : acc;
    else if (op == formulaop::maxof)
      acc = count == 0 || real::less(acc, x) ? x : acc;
    else
      acc = real::add(acc, x);
    ++count;
  }
  if (op == formulaop::countof) acc = static_cast<double>(count);
  // Without a value the other aggregates give 0; an average has nothing to divide by and ends the
  // run.
  if (op == formulaop::averageof) {
    if (count == 0) return formulanoresult::averagenone;
    acc = real::divide(acc, static_cast<double>(count));
  }
  // Where the mark had no values above it, this adds a slot, so the stack needs room for it.
  r.stack[from] = acc;
  r.top = from + 1;
  return std::nullopt;
}

// One step of those added with texts, ranges and the logic functions; the
// reason when the run ends without a result.
std::optional<formulanoresult> laterstep(runstate& r, formulastep s) {
  auto& stack = r.stack;
  switch (s.op) {
    case formulaop::blankname:
      stack[r.top++] = r.values[s.arg];
      break;
    case formulaop::isblank:
      stack[r.top++] = truth(std::isnan(r.values[s.arg]));
      break;
    case formulaop::blank:
      return formulanoresult::blank;
    case formulaop::both:
    case formulaop::either: {
      // y is popped first, and x then reads the new top. Both operands have been computed by now;
      // nothing is skipped here.
      const bool y = !iszero(stack[--r.top]), x = !iszero(stack[r.top - 1]);
      stack[r.top - 1] = truth(s.op == formulaop::both ? x && y : x || y);
      break;
    }
    case formulaop::invert:
      stack[r.top - 1] = truth(iszero(stack[r.top - 1]));
      break;
    case formulaop::choose: {
      const double i = stack[--r.top];
      // The step at s.arg holds the number of choices, and the steps after it are the entries:
      // with s.arg 10, choice 2 goes on at step 12.
      const std::uint32_t choices = r.f.steps[s.arg].arg;
      // Written as a negation so that NaN is refused too, along with 0, 2.5 or a number above the
      // choices.
      if (!(i >= 1 && i <= choices && std::floor(i) == i)) return formulanoresult::choosenumber;
      r.next = s.arg + static_cast<std::size_t>(i);
      break;
    }
    case formulaop::mark:
      r.marks[r.marked++] = r.top;
      break;
    case formulaop::range:
      // Pushes one value for each slot, NaNs included, so the stack has to have room for the whole
      // range.
      for (const std::uint32_t slot : r.f.ranges[s.arg].slots) stack[r.top++] = r.values[slot];
      break;
    case formulaop::text:
      r.pushtext(r.f.texts[s.arg]);
      break;
    case formulaop::nametext:
      r.pushtext(s.arg < r.texts.shown.size() ? r.texts.shown[s.arg] : std::string());
      break;
    case formulaop::numbertext: {
      const double x = stack[--r.top];
      r.pushtext(std::string(formatreal(x).view()));
      break;
    }
    case formulaop::join: {
      const std::size_t right = --r.top;
      std::string& joined = r.textat(r.top - 1);
      const std::string& more = r.textat(right);
      // Appends in place to the left text and cuts at maxformulatext: with 3 characters of room,
      // only 3 are taken from the right. The min keeps the unsigned difference from wrapping when
      // the left is already longer.
      joined.append(more, 0, maxformulatext - std::min(joined.size(), maxformulatext));
      break;
    }
    default:  // the aggregates
      return fold(r, s.op);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack, formulawhy* why) {
  // For a caller that wants no text: a text formula gives 0 here, and its text is dropped with
  // none.
  formulatexts none;
  return runformula(f, values, stack, why, none);
}

// values needs an entry for each slot the steps read, and stack at least f.stackdepth places, and
// never less than one. why may be null, and is written only when there is no result.
std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack, formulawhy* why, formulatexts& texts) {
  if (!texts.pool.empty()) texts.pool.clear();
  runstate state(f, values, stack, texts);
  // References, so that pops and jumps made in laterstep move this loop too.
  std::size_t& top = state.top;  // the numbers on the stack
  std::size_t& next = state.next;
  while (next < f.steps.size()) {
    // next already points past this step, so a jump simply overwrites it with an absolute index.
    const formulastep s = f.steps[next++];
    switch (s.op) {
      case formulaop::number:
        stack[top++] = f.numbers[s.arg];
        continue;
      case formulaop::name:
        if (std::isnan(values[s.arg])) {
          if (why) *why = {formulanoresult::novalue, s.arg};
          return std::nullopt;
        }
        stack[top++] = values[s.arg];
        continue;
      case formulaop::jump:
        next = s.arg;
        continue;
      case formulaop::jumpifzero:
        if (iszero(stack[--top])) next = s.arg;
        continue;
      default:
        break;
    }
    // Relies on the order of formulaop: operations from blankname on belong to laterstep, those
    // before it to the arithmetic below.
    if (s.op >= formulaop::blankname) {
      if (const auto reason = laterstep(state, s)) {
        if (why) *why = {*reason};
        return std::nullopt;
      }
      continue;
    }
    std::optional<double> r;
    double y = stack[top - 1];
    if (takestwo(s.op)) {
      y = stack[--top];
      r = twooperands(s.op, stack[top - 1], y);
    } else {
      r = oneoperand(s.op, y);
    }
    if (!r || std::isnan(*r)) {
      // The result is not stored yet, so stack[top - 1] is still the left operand. A NaN result
      // has no guard to name; an infinity is not stopped here.
      if (why) *why = {r ? formulanoresult::notanumber : whynone(s.op, stack[top - 1], y)};
      return std::nullopt;
    }
    stack[top - 1] = *r;
  }
  if (f.text) {
    // Slot 0 holds a pool index, not a value, so the text goes out through texts and the 0
    // returned only says that the run succeeded.
    texts.result = state.textat(0);
    return 0.0;
  }
  return stack[0];
}

std::optional<double> runformula(const compiledformula& f, formulawhy* why) {
  // At least one slot, since the end of the run reads stack[0]. values is passed empty, so the
  // formula must not read a name.
  std::vector<double> stack(std::max<std::size_t>(f.stackdepth, 1));
  return runformula(f, {}, stack, why);
}

}  // namespace quintaro
