/*
 * Cuts the text at each ';' and builds a number from each part's digits.
 */
#include "term/csinumbers.h"

#include <cstddef>

namespace quintaro {

std::optional<csinumbers> parsenumbers(std::string_view text) {
  csinumbers r;
  if (text.empty()) return r;
  for (std::size_t start = 0;;) {
    // A trailing ';' opens one more part, so "1;2;3;" fails here.
    if (r.count == 3) return std::nullopt;
    std::size_t stop = text.find(';', start);
    std::string_view part =
        text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      // Stops growing at six digits, so int cannot overflow: 1234567 gives 123456.
      if (value < 100000) value = value * 10 + (c - '0');
    }
    r.n[static_cast<std::size_t>(r.count++)] = value;
    if (stop == std::string_view::npos) return r;
    start = stop + 1;
  }
}

}  // namespace quintaro
