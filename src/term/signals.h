#pragma once

#include <string>

namespace quintaro::signals {

// The process-wide state that signal handlers need, and nothing else: which
// signals arrived and the pipe that wakes a blocked poll; a crash signal
// runs the emergency restore (term/emergencyrestore.h). Everything here is
// safe to use from a signal handler.

// The signals the program turns into its own events, as bits.
enum signalbit : unsigned {
  gotint = 1u << 0,
  gotterm = 1u << 1,
  gothup = 1u << 2,
  gotquit = 1u << 3,
  gotwinch = 1u << 4,
  gottstp = 1u << 5,
  gotcont = 1u << 6,
};

// Installs the handlers, ignores SIGPIPE and makes the wake-up pipe. To be
// done before the terminal library sets up, which then installs none of
// its own. A signal the process was started with ignored stays ignored.
// Crash handlers run on a stack of their own, so that a stack overflow
// still restores the terminal.
// False, with a message, when the pipe cannot be made.
bool install(std::string& failure);
// The dispositions from before install, and the pipe closed. Idempotent.
void uninstall() noexcept;
bool installed() noexcept;

// Readable while a signal has arrived and not been taken.
int wakefd() noexcept;
// Whether a signal arrived that takesignals has not taken; no system call.
bool anypending() noexcept;
// The signals that arrived since the last call (signalbit values); empties
// the wake-up pipe.
unsigned takesignals() noexcept;

// The signal number of a signalbit, for fatalsignal.
int signalof(unsigned bit) noexcept;

}  // namespace quintaro::signals
