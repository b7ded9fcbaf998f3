#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quintaro {

// The fields the calculator fills in, known by their names: the results, the
// memory and the clock. Every other field is a plain input field.
enum class calcfield : std::uint8_t {
  mult,
  sum,
  dif,
  quo,
  qur,
  xtoy,
  ytox,
  yrtx,
  pi,
  etox,
  lnx,
  logx,
  sinx,
  cosx,
  tanx,
  actx,
  memory,
  date,
  time,
};

// The calculator field of that name (case-sensitive); none for any other name.
std::optional<calcfield> calcfieldof(std::string_view name) noexcept;
std::string_view nameof(calcfield field) noexcept;
// Mult to AcTX: what Enter stores into the memory.
bool isresult(calcfield field) noexcept;
// Whether a field is output-only: one of the calculator's results, the memory
// or the clock. Case-sensitive.
bool noinput(std::string_view name) noexcept;

}  // namespace quintaro
