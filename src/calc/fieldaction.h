#pragma once

#include <cstdint>
#include <string_view>

#include "formdb/formdb.h"

namespace quintaro {

enum class actionresult : std::uint8_t {
  none,     // the field has no action
  done,     // the target holds the source's text
  refused,  // a formula field showing no result: nothing changed
};

// Enter on a field: recall the memory into an operand, or store a result into
// the memory, as the result shows at that moment.
actionresult fieldaction(formdb& db, std::string_view name);

}  // namespace quintaro
