#pragma once

#include <string_view>

#include "formdb/formdb.h"

namespace quintaro {

// Enter on a field: recall the memory into an operand, or store a result into
// the memory. False when the field has no action.
bool fieldaction(formdb& db, std::string_view name);

}  // namespace quintaro
