#pragma once

#include <string_view>

#include "console/console.h"
#include "scrhnd/formdb.h"

namespace quintaro {

// Enter on a field: recall the memory into an operand, or store a result into
// the memory. False when the field has no action.
bool fieldaction(formdb& db, console& con, std::string_view name);

}  // namespace quintaro
