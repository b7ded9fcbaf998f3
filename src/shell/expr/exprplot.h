#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/expr/sweep.h"

namespace quintaro {

// The values of expressions over one sweep, for a plot: a NaN where one has
// no result, a run-time error or a value that is not finite.
struct exprseries {
  std::vector<double> x;
  std::vector<std::string> names;       // the expressions as given
  std::vector<std::vector<double>> ys;  // one per expression
};

// EXPR[,EXPR...] (the commas outside parentheses part them), each read with
// the sweep's name bound to its values; or the first fault, as -e names it
// ("'LIST':COLUMN: reason", the column counted in the whole list).
std::variant<exprseries, std::string> exprcurves(std::string_view list, const sweep& s);

}  // namespace quintaro
