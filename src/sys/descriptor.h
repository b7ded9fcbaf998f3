#pragma once

#include <unistd.h>

namespace quintaro {

// An open file descriptor, closed on every way out; -1 is none.
struct descriptor {
  int fd = -1;
  explicit descriptor(int d) : fd(d) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace quintaro
