#pragma once

#include <string>

namespace quintaro::signals {

// The process-wide state that signal handlers need, and nothing else: which
// signals arrived and the pipes that wake a blocked wait; a crash signal
// runs the emergency restore (term/emergencyrestore.h). Everything here is
// safe to use from a signal handler.

// The signals the program turns into its own events, as bits.
enum signalbit : unsigned {
  gotint = 1u << 0,
  gotend = 1u << 1,  // a signal whose default action ends the process: endsignal
  gotwinch = 1u << 4,
  gottstp = 1u << 5,
  gotcont = 1u << 6,
};

// Installs the handlers, ignores SIGPIPE and makes the wake-up pipes. To be
// done before the terminal library sets up, which then installs none of
// its own. A signal the process was started with ignored stays ignored.
// Every signal whose default action ends the process is caught: SIGINT and
// those that end it in an orderly way (SIGTERM, SIGHUP, the user and timer
// signals, the real-time ones ...) become events; the crash signals (which
// dump core by default) restore the terminal in their handler, on a stack
// of their own, so that a stack overflow still restores it, and end the
// process by their default action.
// False, with a message, when the pipe cannot be made.
bool install(std::string& failure);
// The dispositions from before install, and the pipe closed. Idempotent.
void uninstall() noexcept;
bool installed() noexcept;
// Whether the process was started with `sig` ignored (a shell without job
// control ignores SIGTSTP: nothing could resume a stop).
bool ignoredatstart(int sig) noexcept;

// Readable while a signal has arrived and not been taken.
int wakefd() noexcept;
// Readable for good once SIGINT or a signal that ends the process arrived:
// a wait for the terminal to take output gives up then.
int stopfd() noexcept;
// The first signal that ends the process to have arrived (gotend); 0: none.
int endsignal() noexcept;
// Whether a signal arrived that takesignals has not taken; no system call.
bool anypending() noexcept;
// The signals that arrived since the last call (signalbit values); empties
// the wake-up pipe.
unsigned takesignals() noexcept;

}  // namespace quintaro::signals
