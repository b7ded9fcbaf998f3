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
// be open for reading only). Bytes past the room kept for them are dropped.
void arm(int outfd, int infd, const termios& saved, std::string_view resetbytes) noexcept;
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

}  // namespace quintaro::emergency
