#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calc/calcfields.h"
#include "console/console.h"
#include "scrhnd/formdb.h"

namespace quintaro {

// The text a field shows: a computed result, the constant, the clock, the
// memory, or an input field's stored text (none when it has no text).
// A formula field shows its formula's result as of the last evaluation
// (calc/formulas.h).
std::optional<std::string> calcvalue(const formdb& db, console& con, std::string_view name);

// The number a calculator field stands for in a formula: a result's or the
// constant's (none where the field shows no result), the memory's (0 when it
// shows 0); the clock has none.
std::optional<double> calcnumber(const formdb& db, calcfield field);

}  // namespace quintaro
