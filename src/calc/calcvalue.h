#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "scrhnd/formdb.h"

namespace quintaro {

// The text a field shows: a computed result, the constant, the clock, the
// memory, or an input field's stored text (none when it has no text).
std::optional<std::string> calcvalue(const formdb& db, console& con, std::string_view name);

}  // namespace quintaro
