#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quintaro {

// One character of UTF-8 and the bytes it takes.
struct utf8char {
  char32_t ch;
  std::size_t size;
};
// The character at `pos` (< text.size()); none when the bytes there are not
// valid UTF-8.
std::optional<utf8char> decodeutf8(std::string_view text, std::size_t pos) noexcept;

// `ch` (at most U+10FFFF) in UTF-8, added to `out`.
void appendutf8(char32_t ch, std::string& out);

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF) holding at least one character beyond ASCII. Plain ASCII
// is not counted: it reads the same in code page 437.
bool ismultibyteutf8(std::string_view text) noexcept;

// Valid UTF-8 in code page 437: ASCII as it is, every other character as its
// code page 437 byte; the first character without one instead.
std::variant<std::string, char32_t> utf8tocp437(std::string_view utf8);

// A line for standard error, fit for a terminal: valid UTF-8 as it is, but
// every control character and every byte that is not valid UTF-8 as \xNN.
std::string terminalsafe(std::string_view line);

}  // namespace quintaro
