#include "term/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "term/emergencyrestore.h"

namespace quintaro::signals {

namespace {

struct handled {
  int sig;
  unsigned bit;
};
constexpr handled noted[] = {{SIGINT, gotint},   {SIGTERM, gotterm},   {SIGHUP, gothup},
                             {SIGQUIT, gotquit}, {SIGWINCH, gotwinch}, {SIGTSTP, gottstp},
                             {SIGCONT, gotcont}};
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGXFSZ};

// Room for a crash handler and whoever had the signal before (a sanitizer
// writes its report from there).
constexpr std::size_t crashstacksize = 128 * 1024;

struct processstate {
  std::atomic<bool> installed{false};
  std::atomic<unsigned> pending{0};
  int pipein = -1;
  int pipeout = -1;

  struct sigaction previous[NSIG] {};
  struct sigaction previouspipe {};
  stack_t previousstack{};
  bool ownstack = false;
};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

// Set up before any code runs, so that a handler never meets it half made.
constinit processstate process;
alignas(16) constinit char crashstack[crashstacksize]{};

void note(int sig) noexcept {
  const int savederrno = errno;
  processstate& s = process;
  for (const handled& h : noted)
    if (h.sig == sig) s.pending.fetch_or(h.bit);
  if (s.pipeout >= 0) {
    const char byte = 0;
    // A full pipe already wakes the reader.
    [[maybe_unused]] const ssize_t n = write(s.pipeout, &byte, 1);
  }
  errno = savederrno;
}

void crash(int sig, siginfo_t* info, void* /*context*/) noexcept {
  emergency::restore();
  // Whoever had the signal before (the default action, or a sanitizer's
  // report) gets it now.
  sigaction(sig, &process.previous[sig], nullptr);
  const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
  // A fault happens again when the handler returns; a sent signal is sent again.
  if (!(fault && info != nullptr && info->si_code > 0)) raise(sig);
}

}  // namespace

bool install(std::string& failure) {
  processstate& s = process;
  if (s.installed) return true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  s.pipein = fds[0];
  s.pipeout = fds[1];
  s.pending = 0;

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = note;
  for (const handled& h : noted) {
    sigaction(h.sig, nullptr, &s.previous[h.sig]);
    // What the program was started with ignored stays ignored (nohup, a
    // shell without job control).
    if (s.previous[h.sig].sa_handler == SIG_IGN && h.sig != SIGWINCH && h.sig != SIGCONT) continue;
    sigaction(h.sig, &sa, nullptr);
  }

  stack_t own{};
  own.ss_sp = crashstack;
  own.ss_size = sizeof crashstack;
  s.ownstack = sigaltstack(&own, &s.previousstack) == 0;

  struct sigaction fatal {};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  fatal.sa_sigaction = crash;
  for (int sig : crashes) sigaction(sig, &fatal, &s.previous[sig]);

  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &s.previouspipe);

  emergency::restoreatexit();
  s.installed = true;
  return true;
}

void uninstall() noexcept {
  processstate& s = process;
  if (!s.installed) return;
  for (const handled& h : noted) sigaction(h.sig, &s.previous[h.sig], nullptr);
  for (int sig : crashes) sigaction(sig, &s.previous[sig], nullptr);
  sigaction(SIGPIPE, &s.previouspipe, nullptr);
  if (s.ownstack) sigaltstack(&s.previousstack, nullptr);
  s.ownstack = false;
  s.installed = false;
  const int in = s.pipein;
  const int out = s.pipeout;
  s.pipein = s.pipeout = -1;
  close(in);
  close(out);
  s.pending = 0;
}

bool installed() noexcept {
  return process.installed;
}

int wakefd() noexcept {
  return process.pipein;
}

bool anypending() noexcept {
  return process.pending.load() != 0;
}

unsigned takesignals() noexcept {
  processstate& s = process;
  if (s.pipein >= 0) {
    char drain[64];
    while (read(s.pipein, drain, sizeof drain) > 0) {
    }
  }
  return s.pending.exchange(0);
}

int signalof(unsigned bit) noexcept {
  for (const handled& h : noted)
    if (h.bit == bit) return h.sig;
  return 0;
}

}  // namespace quintaro::signals
