/*
 * Holds the fixed table of callable functions, finds entries in it by name and words the message
 * for a wrong argument count. The compiler looks a call up here first, checks its count against
 * the entry's least and most, and turns to the wording only when they disagree.
 */
#include "formula/formulafunctions.h"

#include <algorithm>
#include <array>

namespace quintaro::formulaparts {

namespace {

// Fields left out take the struct's defaults, so asin takes exactly one argument and is not
// reserved.
constexpr std::array<function, 29> functions = {{
    {"sqrt", formulaop::sqrt, 1, 1, true},
    {"abs", formulaop::abs, 1, 1, true},
    {"exp", formulaop::exp, 1, 1, true},
    {"ln", formulaop::ln, 1, 1, true},
    {"log", formulaop::log, 1, 1, true},
    {"sin", formulaop::sin, 1, 1, true},
    {"cos", formulaop::cos, 1, 1, true},
    {"tan", formulaop::tan, 1, 1, true},
    {"atan", formulaop::atan, 1, 1, true},
    {"rad", formulaop::rad, 1, 1, true},
    {"deg", formulaop::deg, 1, 1, true},
    {"asin", formulaop::asin},
    {"acos", formulaop::acos},
    {"round", formulaop::round, 1, 2},
    {"floor", formulaop::floor},
    {"ceil", formulaop::ceil},
    {"min", formulaop::minof, 1, many},
    {"max", formulaop::maxof, 1, many},
    {"mod", formulaop::mod, 2, 2},
    {"if", formulaop::jumpifzero, 3, 3},
    {"sum", formulaop::sumof, 1, many},
    {"count", formulaop::countof, 1, many},
    {"average", formulaop::averageof, 1, many},
    {"and", formulaop::both, 1, many},
    {"or", formulaop::either, 1, many},
    {"not", formulaop::invert},
    {"isblank", formulaop::isblank},
    {"choose", formulaop::choose, 2, many},
    {"blank", formulaop::blank, 0, 0},
}};

}  // namespace

// Matches the exact, case-sensitive spelling; null means no such function. The pointer is into the
// static table, so callers never free it.
const function* functionnamed(std::string_view name) {
  const auto f = std::find_if(functions.begin(), functions.end(),
                              [&](const function& g) { return g.name == name; });
  return f == functions.end() ? nullptr : &*f;
}

std::string arity(const function& f) {
  // Indexed by least and most, so a bounded entry may go no higher than three.
  static constexpr std::array<const char*, 4> counts = {"", "one", "two", "three"};
  std::string out = std::string(f.name) + " takes ";
  if (f.most == 0) return out + "no arguments";
  // Must come before counts[f.most], since `many` is far past the array; choose gives "choose
  // takes two or more arguments".
  if (f.most == many) return out + counts[f.least] + " or more arguments";
  out += counts[f.least];
  if (f.most != f.least) out += std::string(" or ") + counts[f.most];
  return out + (f.most == 1 ? " argument" : " arguments");
}

}  // namespace quintaro::formulaparts
