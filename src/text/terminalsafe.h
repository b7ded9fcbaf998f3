#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// A line for standard error, fit for a terminal: valid UTF-8 as it is, but
// every control character and every byte that is not valid UTF-8 as \xNN.
std::string terminalsafe(std::string_view line);

}  // namespace quintaro
