#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

// One character of UTF-8 and the bytes it takes.
struct utf8char {
  char32_t ch;
  std::size_t size;
};
// The character at `pos` (< text.size()); none when the bytes there are not
// valid UTF-8.
std::optional<utf8char> decodeutf8(std::string_view text, std::size_t pos) noexcept;

// The end of the run of ASCII bytes that starts at `pos`.
std::size_t asciiend(std::string_view text, std::size_t pos) noexcept;

// `ch` (at most U+10FFFF) in UTF-8, added to `out`.
void appendutf8(char32_t ch, std::string& out);

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF) holding at least one character beyond ASCII. Plain ASCII
// is not counted: it reads the same in code page 437.
bool ismultibyteutf8(std::string_view text) noexcept;

}  // namespace quintaro
