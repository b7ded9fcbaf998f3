#include "shell/lastwords.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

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
  for (const char* p = text; n > 0;) {
    const ssize_t done = write(STDERR_FILENO, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    p += done;
    n -= static_cast<std::size_t>(done);
  }
}

}  // namespace quintaro
