#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "harness.h"

namespace quintaro::e2e {

// Every cell of the screen whose character `allowed` refuses, one line each
// ("cell 3,12: U+FFFD"); empty when every cell passes.
template <class predicate>
std::string refusedcells(const ptysession& t, predicate allowed) {
  std::string out;
  for (int r = 0; r < t.rows(); ++r) {
    for (int c = 0; c < t.cols(); ++c) {
      const char32_t ch = t.cellat(r, c).ch();
      if (allowed(ch)) continue;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
      out += "cell " + std::to_string(r) + ',' + std::to_string(c) + ": " + code + '\n';
    }
  }
  return out;
}

// The same for cells that are neither printable ASCII nor one of `also`.
inline std::string foreigncells(const ptysession& t, std::u32string_view also) {
  return refusedcells(t, [also](char32_t ch) {
    return (ch >= 0x20 && ch < 0x7f) || also.find(ch) != std::u32string_view::npos;
  });
}

}  // namespace quintaro::e2e
