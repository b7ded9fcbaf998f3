#include "term/tinfo.h"

#include <dlfcn.h>

namespace quintaro::tinfo {

namespace {

// The library's own types are opaque here: its header is not included, so
// that nothing of the program can reach it but through these pointers.
struct terminal;

struct library {
  int (*setupterm)(const char*, int, int*) = nullptr;
  char* (*tigetstr)(const char*) = nullptr;
  int (*tigetnum)(const char*) = nullptr;
  int (*tigetflag)(const char*) = nullptr;
  char* (*tiparm)(const char*, ...) = nullptr;
  int (*del_curterm)(terminal*) = nullptr;
  terminal** cur_term = nullptr;
};

library lib;
bool ready = false;  // setupterm succeeded

template <class fn>
bool bind(void* handle, const char* name, fn& into) {
  into = reinterpret_cast<fn>(dlsym(handle, name));
  return into != nullptr;
}

bool load(std::string& failure) {
  if (lib.setupterm != nullptr) return true;
  // Kept loaded for the life of the process, as a linked library would be.
  void* handle = dlopen(QUINTARO_TINFO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    failure = std::string("cannot load the terminal database library ") + QUINTARO_TINFO_LIBRARY;
    return false;
  }
  library found;
  if (!bind(handle, "tigetstr", found.tigetstr) || !bind(handle, "tigetnum", found.tigetnum) ||
      !bind(handle, "tigetflag", found.tigetflag) || !bind(handle, "tiparm", found.tiparm) ||
      !bind(handle, "del_curterm", found.del_curterm) ||
      !bind(handle, "cur_term", found.cur_term) || !bind(handle, "setupterm", found.setupterm)) {
    failure = std::string("the terminal database library ") + QUINTARO_TINFO_LIBRARY +
              " lacks a function the program needs";
    return false;
  }
  lib = found;
  return true;
}

// Filling in a string needs no entry set up, only the library.
bool loaded() noexcept {
  if (lib.setupterm != nullptr) return true;
  try {
    std::string ignored;
    return load(ignored);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool setupterm(const char* name, int fd, int& result, std::string& failure) {
  if (!load(failure)) return false;
  ready = lib.setupterm(name, fd, &result) == 0;
  return ready;
}

void releaseterminal() noexcept {
  if (ready && *lib.cur_term != nullptr) lib.del_curterm(*lib.cur_term);
  ready = false;
}

const char* tigetstr(const char* capname) noexcept {
  return ready ? lib.tigetstr(capname) : nullptr;
}

int tigetnum(const char* capname) noexcept {
  return ready ? lib.tigetnum(capname) : -2;
}

int tigetflag(const char* capname) noexcept {
  return ready ? lib.tigetflag(capname) : 0;
}

const char* tiparm(const char* cap, int p1) noexcept {
  return loaded() ? lib.tiparm(cap, p1) : nullptr;
}

const char* tiparm(const char* cap, int p1, int p2) noexcept {
  return loaded() ? lib.tiparm(cap, p1, p2) : nullptr;
}

const char* tiparm(const char* cap, const char* p1, const char* p2) noexcept {
  return loaded() ? lib.tiparm(cap, p1, p2) : nullptr;
}

}  // namespace quintaro::tinfo
