// Preloaded into the program (LD_PRELOAD): every poll of more than one
// descriptor, the wait for keys, fails with ENOMEM; a poll of one descriptor
// works as ever.
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  if (count > 1) {
    errno = ENOMEM;
    return -1;
  }
  using realpoll = int (*)(pollfd*, nfds_t, int);
  static const auto real = reinterpret_cast<realpoll>(dlsym(RTLD_NEXT, "poll"));
  return real(fds, count, timeout);
}
