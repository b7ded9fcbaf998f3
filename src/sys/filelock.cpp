/*
 * Waits for an exclusive flock and sets `fd_` only once it is taken, so after a failure the
 * destructor has nothing to close. A wait broken by a signal starts again.
 */
#include "sys/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quintaro {

filelock::filelock(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    why = path + ": " + std::strerror(errno);
    close(fd);
    return;
  }
  fd_ = fd;
}

filelock::~filelock() {
  // Closing the file gives the lock back.
  if (fd_ >= 0) close(fd_);
}

}  // namespace quintaro
