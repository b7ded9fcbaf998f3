/*
 * Converts between decimal text and integers without regard to the locale, and picks the smaller
 * or larger of two.
 */
#include "text/integers.h"

#include <charconv>
#include <cstddef>

namespace quintaro {

std::optional<std::int16_t> parseint(std::string_view text) noexcept {
  constexpr int largest = 32767;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const std::size_t first = i;
  int value = 0;
  bool toolarge = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once too large, further digits are only skipped; value peaks at 327679, from 32767 followed
    // by 9, which fits an int.
    if (!toolarge) {
      value = value * 10 + (text[i] - '0');
      toolarge = value > largest;  // stop accumulating before it could overflow
    }
  }
  // No digits ("", "-", "- 5") or a magnitude over 32767 gives none, so "-32768" is refused too.
  if (i == first || toolarge) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return std::nullopt;
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

std::string formatint(int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int min(int a, int b) noexcept {
  return a <= b ? a : b;
}
int max(int a, int b) noexcept {
  return a >= b ? a : b;
}

}  // namespace quintaro
