#pragma once

#include <string_view>

namespace quintaro {

// "quintaro: <line>" on standard error when nothing else can be trusted:
// no memory is taken and nothing can throw, so it can be the last thing an
// out-of-memory or unexpected end does. Control characters and bytes from
// 127 up are written as '?', so the line cannot act on the terminal.
void lastwords(std::string_view line) noexcept;

}  // namespace quintaro
