#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quintaro {

// A form file is a few kilobytes; anything past this is not a form file, and
// the cap keeps a stray device or a runaway file from exhausting memory.
inline constexpr std::size_t maxformfilesize = std::size_t{4} << 20;

// A form file as read, its encoding known.
struct formtext {
  std::string bytes;  // as read, at most maxformfilesize
  // Where the lines start (past a byte order mark) and how long they run:
  // past the cap, only the whole lines before the one being read count.
  std::size_t start = 0, size = 0;
  // Valid UTF-8 with a character beyond ASCII; else code page 437.
  bool utf8 = false;
  // The file goes on past maxformfilesize.
  bool toolarge = false;

  std::string_view lines() const { return std::string_view(bytes).substr(start, size); }
};

// The whole file: its encoding is known only once it is all read. None
// leaves "NAME: <system reason>" in `failure`.
std::optional<formtext> readformfile(const std::string& filename, std::string& failure);

// One raw line (without its line feed) in code page 437: its carriage
// returns dropped and, from a UTF-8 file, converted; the first character
// without a code page 437 form instead.
std::variant<std::string, char32_t> cp437line(std::string_view raw, bool utf8);

}  // namespace quintaro
