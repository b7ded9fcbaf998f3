#pragma once

#include <string>

namespace quintaro::tinfo {

// The terminal database library (tinfo), loaded when the terminal is first
// set up rather than by the dynamic linker at every start: -e, --check and
// the other modes without a terminal never touch it and do not pay for its
// loading and binding. Only what the backend uses; each call forwards to
// the library's function of the same name.

// Loads the library and sets up the entry for `name` (setupterm); false
// with a one-line reason when the library cannot be loaded, else as
// setupterm answers, its error in `result`.
bool setupterm(const char* name, int fd, int& result, std::string& failure);
// Frees the entry set up, if any.
void releaseterminal() noexcept;

// Before setupterm succeeded, these three answer as for an absent
// capability; tiparm needs only the library.
const char* tigetstr(const char* capname) noexcept;
int tigetnum(const char* capname) noexcept;
int tigetflag(const char* capname) noexcept;
const char* tiparm(const char* cap, int p1) noexcept;
const char* tiparm(const char* cap, int p1, int p2) noexcept;
const char* tiparm(const char* cap, const char* p1, const char* p2) noexcept;

}  // namespace quintaro::tinfo
