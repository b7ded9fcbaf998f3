#pragma once

#include <array>
#include <string>
#include <vector>

namespace quintaro {

// The lines of --list, one row of columns each: separated by tabs for a
// program that reads them, or `aligned` for a person at a terminal, each
// column as wide as its widest entry (counted in characters of UTF-8) and
// two blanks between columns.
std::string listlines(const std::vector<std::array<std::string, 3>>& rows, bool aligned);

}  // namespace quintaro
