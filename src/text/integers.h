#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Integers as text, and the smaller and the larger of two.
namespace quintaro {

// Blanks (code 32), an optional '-', digits, blanks; magnitude at most 32767.
std::optional<std::int16_t> parseint(std::string_view text) noexcept;
// Decimal digits, '-' in front of a negative value, no blanks.
std::string formatint(int value);

int min(int a, int b) noexcept;
int max(int a, int b) noexcept;

}  // namespace quintaro
