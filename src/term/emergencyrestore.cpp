#include "term/emergencyrestore.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quintaro::emergency {

namespace {

constexpr std::size_t resetroom = 512;

struct restorestate {
  std::atomic<bool> armed{false};
  int outfd = -1;
  int infd = -1;
  termios saved{};
  char reset[resetroom]{};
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

void arm(int outfd, int infd, const termios& saved, std::string_view resetbytes) noexcept {
  restorestate& s = process;
  s.armed = false;
  s.outfd = outfd;
  s.infd = infd;
  s.saved = saved;
  s.resetlength = resetbytes.size() < resetroom ? resetbytes.size() : resetroom;
  std::memcpy(s.reset, resetbytes.data(), s.resetlength);
  s.armed = true;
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
  const char* p = s.reset;
  std::size_t left = s.resetlength;
  while (left > 0) {
    const ssize_t n = write(s.outfd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  tcsetattr(s.infd, TCSANOW, &s.saved);
}

}  // namespace quintaro::emergency
