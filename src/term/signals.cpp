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
constexpr handled noted[] = {
    {SIGINT, gotint}, {SIGWINCH, gotwinch}, {SIGTSTP, gottstp}, {SIGCONT, gotcont}};
// Those whose default action ends the process without a core: events of
// their own, each ending the program with its status. The real-time signals
// join them at install (their numbers are only known at run time).
constexpr int enders[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                          SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Those that dump core by default: the terminal is restored in the handler.
constexpr int crashes[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL, SIGABRT,
                           SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS};

bool endsprocess(int sig) noexcept {
  for (int e : enders)
    if (e == sig) return true;
  return sig >= SIGRTMIN && sig <= SIGRTMAX;
}

// Room for a crash handler and whoever had the signal before (a sanitizer
// writes its report from there).
constexpr std::size_t crashstacksize = 128 * 1024;

struct processstate {
  std::atomic<bool> installed{false};
  std::atomic<unsigned> pending{0};
  std::atomic<int> ending{0};
  int pipein = -1;
  int pipeout = -1;
  int stopin = -1;
  int stopout = -1;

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
  const bool ends = endsprocess(sig);
  if (ends) {
    int none = 0;
    s.ending.compare_exchange_strong(none, sig);
    s.pending.fetch_or(gotend);
  }
  const char byte = 0;
  // A full pipe already wakes the reader.
  if (s.pipeout >= 0) [[maybe_unused]]
    const ssize_t n = write(s.pipeout, &byte, 1);
  if ((ends || sig == SIGINT) && s.stopout >= 0) [[maybe_unused]]
    const ssize_t n = write(s.stopout, &byte, 1);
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
  int stop[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(stop, O_NONBLOCK | O_CLOEXEC) != 0) {
    failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  s.pipein = fds[0];
  s.pipeout = fds[1];
  s.stopin = stop[0];
  s.stopout = stop[1];
  s.pending = 0;
  s.ending = 0;

  const auto take = [](int sig, int flags) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sa.sa_handler = note;
    sigaction(sig, nullptr, &process.previous[sig]);
    // What the program was started with ignored stays ignored (nohup, a
    // shell without job control).
    if (process.previous[sig].sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) return;
    sigaction(sig, &sa, nullptr);
  };
  for (const handled& h : noted) take(h.sig, h.sig == SIGINT ? 0 : SA_RESTART);
  // Not restarted: a write blocked on a terminal that does not read must
  // come back, so that the program ends.
  for (int sig : enders) take(sig, 0);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig, 0);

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
  for (int sig : enders) sigaction(sig, &s.previous[sig], nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &s.previous[sig], nullptr);
  for (int sig : crashes) sigaction(sig, &s.previous[sig], nullptr);
  sigaction(SIGPIPE, &s.previouspipe, nullptr);
  if (s.ownstack) sigaltstack(&s.previousstack, nullptr);
  s.ownstack = false;
  s.installed = false;
  for (int* fd : {&s.pipein, &s.pipeout, &s.stopin, &s.stopout}) {
    const int was = *fd;
    *fd = -1;
    close(was);
  }
  s.pending = 0;
  s.ending = 0;
}

bool installed() noexcept {
  return process.installed;
}

int wakefd() noexcept {
  return process.pipein;
}

bool ignoredatstart(int sig) noexcept {
  return process.installed && sig > 0 && sig < NSIG && process.previous[sig].sa_handler == SIG_IGN;
}

int stopfd() noexcept {
  return process.stopin;
}

int endsignal() noexcept {
  return process.ending.load();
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

}  // namespace quintaro::signals
