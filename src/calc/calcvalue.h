#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formdb/formdb.h"

namespace quintaro {

// What the date and time fields show of one reading of the clock.
struct clockface {
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hours = 0;
  int minutes = 0;
};

// The text a field shows: a computed result, the constant, the clock, the
// memory, or an input field's stored text (none when it has no text).
std::optional<std::string> calcvalue(const formdb& db, const clockface& now, std::string_view name);

}  // namespace quintaro
