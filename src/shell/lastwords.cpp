#include "shell/lastwords.h"

#include <unistd.h>

#include <cstddef>

#include "sys/writeall.h"

namespace quintaro {

void lastwords(std::string_view line) noexcept {
  char text[512];
  std::size_t n = 0;
  for (const char c : std::string_view("quintaro: ")) text[n++] = c;
  for (const char c : line) {
    if (n == sizeof text - 1) break;
    const auto b = static_cast<unsigned char>(c);
    text[n++] = b < 0x20 || b >= 0x7F ? '?' : c;
  }
  text[n++] = '\n';
  // A terminal that does not read must not hold the end up for long.
  writeall(STDERR_FILENO, text, n, -1, 1000);
}

}  // namespace quintaro
