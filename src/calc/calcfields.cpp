#include "calc/calcfields.h"

#include <array>

namespace quintaro {

namespace {

// In the order of calcfield.
constexpr std::array<std::string_view, 19> names = {
    "Mult", "Sum",  "Dif",  "Quo",  "QuR",  "XtoY", "YtoX",   "YrtX", "Pi",  "EtoX",
    "LnX",  "LogX", "SinX", "CosX", "TanX", "AcTX", "Memory", "date", "time"};
static_assert(names.size() == static_cast<std::size_t>(calcfield::time) + 1);

}  // namespace

std::optional<calcfield> calcfieldof(std::string_view name) noexcept {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<calcfield>(i);
  return std::nullopt;
}

std::string_view nameof(calcfield field) noexcept {
  return names[static_cast<std::size_t>(field)];
}

bool isresult(calcfield field) noexcept {
  return field <= calcfield::actx;
}

bool noinput(std::string_view name) noexcept {
  return calcfieldof(name).has_value();
}

}  // namespace quintaro
