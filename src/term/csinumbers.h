#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quintaro {

// The numbers of a control sequence, as keys and mouse reports carry them.
struct csinumbers {
  std::array<int, 3> n{};
  int count = 0;
};

// Up to three numbers separated by ';' (an empty one is 0); none when the
// text holds anything else.
std::optional<csinumbers> parsenumbers(std::string_view text);

}  // namespace quintaro
