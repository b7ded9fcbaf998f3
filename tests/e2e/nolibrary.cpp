// Preloaded into the program (LD_PRELOAD): the terminal database library
// cannot be loaded; every other library loads as ever.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using realdlopen = void* (*)(const char*, int);
  static const auto real = reinterpret_cast<realdlopen>(dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && std::strstr(file, "libtinfo") != nullptr) return nullptr;
  return real(file, mode);
}
