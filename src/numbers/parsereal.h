#pragma once

#include <optional>
#include <string_view>

namespace quintaro {

// Reads a number text (blanks, zeros, optional '-', digits with one optional
// point, optional exponent, blanks). No result when the text is not a number.
std::optional<double> parsereal(std::string_view text) noexcept;

}  // namespace quintaro
