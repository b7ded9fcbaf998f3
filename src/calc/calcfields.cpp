/*
 * Translates between field names and calcfield values. The lookup narrows a name to one candidate
 * by a few cheap tests, then compares it in full with the table that nameof also reads. That table
 * is indexed by enum value, so both must keep the same order.
 */
#include "calc/calcfields.h"

#include <array>

namespace quintaro {

namespace {

// In the order of calcfield.
constexpr std::array<std::string_view, 19> names = {
    "Mult", "Sum",  "Dif",  "Quo",  "QuR",  "XtoY", "YtoX",   "YrtX", "Pi",  "EtoX",
    "LnX",  "LogX", "SinX", "CosX", "TanX", "AcTX", "Memory", "date", "time"};
// Catches a differing count, but not two names swapped.
static_assert(names.size() == static_cast<std::size_t>(calcfield::time) + 1);

}  // namespace

std::optional<calcfield> calcfieldof(std::string_view name) noexcept {
  // Every field of every repaint asks: the first letter and the length pick
  // the one name that can match.
  if (name.size() < 2) return std::nullopt;
  // The switch only proposes a candidate; this comparison decides. "Size" leads to sinx and is
  // rejected here.
  const auto only = [name](calcfield f) -> std::optional<calcfield> {
    if (names[static_cast<std::size_t>(f)] == name) return f;
    return std::nullopt;
  };
  using enum calcfield;
  switch (name[0]) {
    case 'M':
      return only(name.size() == 4 ? mult : memory);
    case 'S':
      return only(name.size() == 3 ? sum : sinx);
    case 'D':
      return only(dif);
    case 'Q':
      // The third letter tells "Quo" from "QuR"; a two-letter name has none, so the length is
      // tested first.
      return only(name.size() > 2 && name[2] == 'o' ? quo : qur);
    case 'X':
      return only(xtoy);
    case 'Y':
      return only(name[1] == 't' ? ytox : yrtx);
    case 'P':
      return only(pi);
    case 'E':
      return only(etox);
    case 'L':
      return only(name.size() == 3 ? lnx : logx);
    case 'C':
      return only(cosx);
    case 'T':
      return only(tanx);
    case 'A':
      return only(actx);
    case 'd':
      return only(date);
    case 't':
      return only(time);
    default:
      return std::nullopt;
  }
}

std::string_view nameof(calcfield field) noexcept {
  return names[static_cast<std::size_t>(field)];
}

bool isresult(calcfield field) noexcept {
  // Rests on the enum order: Memory, date and time come after actx and give false.
  return field <= calcfield::actx;
}

bool noinput(std::string_view name) noexcept {
  return calcfieldof(name).has_value();
}

}  // namespace quintaro
