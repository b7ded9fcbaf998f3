#pragma once

#include <termios.h>

#include <string_view>

// What a crash, or an exit that skips the program's own restore, puts back
// on the terminal. Process-wide state, as the signal handlers need it, and
// safe to use from a signal handler.
namespace quintaro::emergency {

// From now on a crash, or an exit that skips the program's own restore,
// writes `resetbytes` to `outfd`, where the screen is drawn, and puts back
// `saved` as the modes of `infd`, where keys are read (standard input may
// be open for reading only). The bytes are kept whole, however long; false
// (and nothing armed) when there is no memory for them.
bool arm(int outfd, int infd, const termios& saved, std::string_view resetbytes) noexcept;
// The terminal is back in the shell's hands: nothing to restore.
void disarm() noexcept;

// An exit that skips the program's own restore restores (set up once).
void restoreatexit() noexcept;

// While the terminal library sets up, an exit it makes by itself (it ends
// the process when it runs out of memory) becomes the program's refusal to
// start: one line of its own and status 2.
void settingup(bool on) noexcept;

// The emergency restore itself: async-signal-safe.
void restore() noexcept;

// The last bytes to a terminal that may have stopped reading: they wait for
// it at most half a second; then what it holds unread (a picture that is
// over) is thrown away and they go once more. Async-signal-safe.
bool lastwrite(int fd, std::string_view bytes) noexcept;

}  // namespace quintaro::emergency
