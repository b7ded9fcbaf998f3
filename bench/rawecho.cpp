// The floor of a terminal round trip: the terminal in raw mode, every read
// written straight back in one write. Esc ends it. Delete (Backspace) comes
// back as backspace, blank, backspace, so that a typed character can be
// taken back as a terminal's own echo does.

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 2;
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 2;

  constexpr char ready[] = "raw echo ready\r\n";
  if (write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) return 2;

  int status = 0;
  for (;;) {
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status = 1;
      break;
    }
    const auto count = static_cast<std::size_t>(n);
    const void* esc = std::memchr(buf, 0x1b, count);
    const std::size_t upto =
        esc != nullptr ? static_cast<std::size_t>(static_cast<const char*>(esc) - buf) : count;
    char echo[3 * sizeof buf];
    std::size_t out = 0;
    for (std::size_t i = 0; i < upto; ++i) {
      if (buf[i] == 0x7f) {
        echo[out++] = '\b';
        echo[out++] = ' ';
        echo[out++] = '\b';
      } else {
        echo[out++] = buf[i];
      }
    }
    if (out > 0 && write(STDOUT_FILENO, echo, out) < 0) {
      status = 1;
      break;
    }
    if (esc != nullptr) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return status;
}
