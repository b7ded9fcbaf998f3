/*
 * Maps run-time error numbers to fixed texts, with a general one for unlisted numbers.
 */
#include "errors/runerror.h"

namespace quintaro {

// The views cover whole string literals, so `runerror::what` can hand out their `data()` as a
// null-terminated string; a text built at run time would break that.
std::string_view errordescription(int number) noexcept {
  switch (number) {
    case errors::windowoutside:
      return "Window outside the screen";
    case errors::posoutside:
      return "Position outside the window";
    case errors::nowindow:
      return "No such window";
    case errors::division:
      return "Division by zero or out of range";
    case errors::windownumber:
      return "Window number out of range";
    case errors::logarithm:
      return "Logarithm of a non-positive or infinite number";
    case errors::arithmetic:
      return "Arithmetic result out of range";
    case errors::outofmemory:
      return "Out of memory";
    default:
      return "Run-time error";
  }
}

}  // namespace quintaro
