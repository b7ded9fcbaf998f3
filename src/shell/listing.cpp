/*
 * Lays out rows in two passes: the first finds each column's widest entry, the second writes the
 * rows and pads to it. Widths count code points, so a double-width character still counts as one.
 */
#include "shell/listing.h"

#include <algorithm>
#include <cstddef>

namespace quintaro {

namespace {

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t widthof(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string listlines(const std::vector<std::array<std::string, 3>>& rows, bool aligned) {
  std::array<std::size_t, 3> widths{};
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], widthof(row[k]));
  std::string text;
  for (const auto& row : rows) {
    const std::size_t start = text.size();
    for (std::size_t k = 0; k < row.size(); ++k) {
      text += row[k];
      if (k + 1 == row.size()) break;
      // In a column 8 wide, "loan" gets 8 - 4 + 2 = 6 blanks.
      if (aligned)
        text.append(widths[k] - widthof(row[k]) + 2, ' ');
      else
        text += '\t';
    }
    // No blanks after an empty last column.
    if (aligned) text.erase(std::max(start, text.find_last_not_of(' ') + 1));
    text += '\n';
  }
  return text;
}

}  // namespace quintaro
