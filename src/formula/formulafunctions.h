#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "formula/formula.h"

// The functions a formula may call, and the kinds of its steps: what the
// compiler checks a call against and the machine dispatches on.
namespace quintaro::formulaparts {

inline constexpr std::size_t many = std::numeric_limits<std::size_t>::max();

struct function {
  std::string_view name;
  formulaop op;                     // for `if`, its first jump
  std::size_t least = 1, most = 1;  // arguments
  // The first eleven were the language's words from the start; the names
  // added later may still name a field wherever no '(' follows them.
  bool reserved = false;
};

const function* functionnamed(std::string_view name);

// "if takes three arguments", "round takes one or two arguments".
std::string arity(const function& f);

// Whether a call folds the values from its mark: it may take ranges.
constexpr bool aggregate(formulaop op) {
  return op >= formulaop::sumof && op <= formulaop::maxof;
}

// Whether a step takes two operands from the stack.
constexpr bool takestwo(formulaop op) {
  return op >= formulaop::add && op <= formulaop::roundto;
}

}  // namespace quintaro::formulaparts
