#include "term/emergencyrestore.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sys/writeall.h"

namespace quintaro::emergency {

namespace {

// How long the last bytes wait for a terminal that does not read, and again
// after what it held was thrown away.
constexpr int lastwait = 500;
constexpr int againwait = 250;

struct restorestate {
  std::atomic<bool> armed{false};
  int outfd = -1;
  int infd = -1;
  termios saved{};
  char* reset = nullptr;
  std::size_t resetroom = 0;
  std::size_t resetlength = 0;
  bool atexitdone = false;
  bool settingup = false;
};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free atomics");

// Set up before any code runs, so that a handler never meets it half made.
constinit restorestate process;

void atexitrestore() {
  restore();
  if (process.settingup) {
    static constexpr char line[] = "quintaro: the terminal library could not set up the terminal\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
    _exit(2);
  }
}

}  // namespace

bool arm(int outfd, int infd, const termios& saved, std::string_view resetbytes) noexcept {
  restorestate& s = process;
  // A handler runs in this thread, before or after each step, never beside
  // it: disarmed, the old room is no longer read.
  s.armed = false;
  if (resetbytes.size() > s.resetroom) {
    char* room = new (std::nothrow) char[resetbytes.size()];
    if (room == nullptr) return false;
    delete[] s.reset;
    s.reset = room;
    s.resetroom = resetbytes.size();
  }
  s.outfd = outfd;
  s.infd = infd;
  s.saved = saved;
  s.resetlength = resetbytes.size();
  if (s.resetlength > 0) std::memcpy(s.reset, resetbytes.data(), s.resetlength);
  s.armed = true;
  return true;
}

void disarm() noexcept {
  process.armed = false;
}

void restoreatexit() noexcept {
  restorestate& s = process;
  if (!s.atexitdone) s.atexitdone = std::atexit(atexitrestore) == 0;
}

void settingup(bool on) noexcept {
  process.settingup = on;
  if (on) restoreatexit();
}

void restore() noexcept {
  restorestate& s = process;
  // Only once: a second crash inside this must not write again.
  if (!s.armed.exchange(false)) return;
  const int savederrno = errno;
  lastwrite(s.outfd, std::string_view(s.reset, s.resetlength));
  tcsetattr(s.infd, TCSANOW, &s.saved);
  errno = savederrno;
}

bool lastwrite(int fd, std::string_view bytes) noexcept {
  const written w = writeall(fd, bytes, -1, lastwait);
  if (w == written::all) return true;
  if (w != written::timedout) return false;
  // The terminal reads nothing: what it would show first is over anyway.
  tcflush(fd, TCOFLUSH);
  return writeall(fd, bytes, -1, againwait) == written::all;
}

}  // namespace quintaro::emergency
