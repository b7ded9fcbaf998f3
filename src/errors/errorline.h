#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// "Run-time error <n>: <description>", as standard error repeats it.
std::string errorline(int number);
// errorline of the lack of memory, for when no text can be made.
inline constexpr std::string_view outofmemoryline = "Run-time error 1203: Out of memory";

}  // namespace quintaro
