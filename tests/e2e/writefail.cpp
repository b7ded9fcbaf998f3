// Preloaded into the program (LD_PRELOAD): a terminal that takes no more
// output. After the first QUINTARO_WRITES_OK writes to a terminal (0 when
// unset), every write to one fails with the errno QUINTARO_WRITE_ERRNO
// (EIO when unset); reading it works as ever, and writes to anything else
// (standard error's pipe) go through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

long fromenv(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using realwrite = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<realwrite>(dlsym(RTLD_NEXT, "write"));
  static const long allowed = fromenv("QUINTARO_WRITES_OK", 0);
  static const int error = static_cast<int>(fromenv("QUINTARO_WRITE_ERRNO", EIO));
  static long done = 0;
  if (isatty(fd) != 0) {
    if (done >= allowed) {
      errno = error;
      return -1;
    }
    ++done;
  }
  return real(fd, data, size);
}
