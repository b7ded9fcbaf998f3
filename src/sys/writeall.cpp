/*
 * Alternates write with poll: it writes until the descriptor takes nothing, then waits for room.
 * `stopfd` is looked at only after a short or interrupted write and during a wait, so a buffer
 * taken whole at once ends as `all` even with a stop pending.
 */
#include "sys/writeall.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quintaro {

namespace {

// Monotonic, so setting the system's clock does not move a deadline.
std::int64_t nowms() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool readable(int fd) noexcept {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace

written writeall(int fd, const char* data, std::size_t size, int stopfd, int timeoutms) noexcept {
  // One deadline for the whole call, not one for each wait: with 500 ms allowed and 300 gone, the
  // next poll gets 200.
  const std::int64_t deadline = timeoutms >= 0 ? nowms() + timeoutms : -1;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      // A blocking descriptor cut short by a signal: the next write would
      // block again.
      if (size > 0 && readable(stopfd)) return written::stopped;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      // A blocking descriptor that a signal interrupted.
      if (readable(stopfd)) return written::stopped;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return written::failed;
    for (;;) {
      int wait = -1;
      if (deadline >= 0) {
        const std::int64_t left = deadline - nowms();
        if (left <= 0) return written::timedout;
        wait = static_cast<int>(left);
      }
      pollfd fds[2] = {{fd, POLLOUT, 0}, {stopfd, POLLIN, 0}};
      const int ready = poll(fds, stopfd >= 0 ? 2 : 1, wait);
      if (ready < 0 && errno != EINTR) return written::failed;
      if (stopfd >= 0 && (fds[1].revents & POLLIN) != 0) return written::stopped;
      if (ready > 0 && fds[0].revents != 0) break;  // room, or an error the write tells
      // A signal handler may have made `stopfd` readable while breaking off the poll, so it is
      // asked once more, without waiting.
      if (ready < 0 && readable(stopfd)) return written::stopped;
    }
  }
  return written::all;
}

}  // namespace quintaro
