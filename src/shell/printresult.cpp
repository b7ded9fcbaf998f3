#include "shell/printresult.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quintaro {

std::optional<int> takecontrollingterminal(std::string& failure) {
  // Checked first: the terminal opened below would take the free number 1.
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) {
    failure = "standard output is closed: --print writes its result there";
    return std::nullopt;
  }
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    failure =
        std::string("--print needs a controlling terminal (/dev/tty): ") + std::strerror(errno);
    return std::nullopt;
  }
  if (tty <= STDERR_FILENO) {
    // A standard descriptor was closed: the terminal must not stay in its place.
    const int moved = fcntl(tty, F_DUPFD_CLOEXEC, 3);
    close(tty);
    tty = moved;
  }
  // Above the standard three, so that neither dup2 below closes it.
  const int result = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (tty < 0 || result < 0 || dup2(tty, STDIN_FILENO) < 0 || dup2(tty, STDOUT_FILENO) < 0) {
    failure = std::string("cannot take the controlling terminal: ") + std::strerror(errno);
    if (tty >= 0) close(tty);
    if (result >= 0) close(result);
    return std::nullopt;
  }
  close(tty);
  return result;
}

bool writeall(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quintaro
