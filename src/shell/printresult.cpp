#include "shell/printresult.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/writeall.h"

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

bool writeresult(int fd, std::string_view text) {
  struct sigaction ignore {};
  struct sigaction was {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &was);
  const bool done = writeall(fd, text) == written::all;
  const int error = errno;
  sigaction(SIGPIPE, &was, nullptr);
  errno = error;
  return done;
}

}  // namespace quintaro
