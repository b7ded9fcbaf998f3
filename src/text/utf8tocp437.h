#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quintaro {

// Valid UTF-8 in code page 437: ASCII as it is, every other character as its
// code page 437 byte; the first character without one instead.
std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8);

}  // namespace quintaro
