#pragma once

#include <optional>

#include "errors/runerror.h"

namespace quintaro::testing {

// The run-time error number a call raises, or nothing.
std::optional<int> errorof(auto&& call) {
  try {
    call();
  } catch (const runerror& e) {
    return e.number();
  }
  return std::nullopt;
}

}  // namespace quintaro::testing
