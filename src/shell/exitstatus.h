#pragma once

// The exit statuses of the program.
namespace quintaro::exitstatus {

inline constexpr int ended = 0;        // Esc or an accepted F10
inline constexpr int runerror = 1;     // after the run-time error stop
inline constexpr int warned = 1;       // --check --strict: the form has a warning
inline constexpr int cannotstart = 2;  // form file, terminal
inline constexpr int failed = 3;       // anything unforeseen: the system refused (cannot wait
                                       // for keys), or a fault of the program
inline constexpr int noresult = 4;     // --print, ended with Esc: nothing chosen
inline constexpr int interrupted = 130;

}  // namespace quintaro::exitstatus
