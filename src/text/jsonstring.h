#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// A JSON string of a UTF-8 text added to `out`: quotes and backslashes
// escaped, control characters as \u00XX, every other byte as it is.
void jsonutf8(std::string_view utf8, std::string& out);

}  // namespace quintaro
