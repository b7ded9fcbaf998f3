#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace quintaro::terminalstate {

// The process-wide state that signal handlers need, and nothing else: which
// signals arrived, the pipe that wakes a blocked poll, and what an emergency
// restore puts back. Everything here is safe to use from a signal handler.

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

// From now on a crash, or an exit that skips the program's own restore,
// writes `resetbytes` to `outfd`, where the screen is drawn, and puts back
// `saved` as the modes of `infd`, where keys are read (standard input may
// be open for reading only). Bytes past the room kept for them are dropped.
void arm(int outfd, int infd, const termios& saved, std::string_view resetbytes) noexcept;
// The terminal is back in the shell's hands: nothing to restore.
void disarm() noexcept;

// While the terminal library sets up, an exit it makes by itself (it ends
// the process when it runs out of memory) becomes the program's refusal to
// start: one line of its own and status 2.
void settingup(bool on) noexcept;

// The emergency restore itself: async-signal-safe.
void emergencyrestore() noexcept;

// The signal number of a signalbit, for fatalsignal.
int signalof(unsigned bit) noexcept;

}  // namespace quintaro::terminalstate
