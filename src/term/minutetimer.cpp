#include "term/minutetimer.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace quintaro {

bool minutetimer::open() {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  return fd_ >= 0;
}

void minutetimer::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<minutetimer::clock::time_point> minutetimer::arm() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  itimerspec at{};
  at.it_value.tv_sec = now.tv_sec - local.tm_sec + 60;
  // Set already for that minute, by the wait before.
  if (armedminute_ == at.it_value.tv_sec) return std::nullopt;
  // Absolute on the real clock, so that setting the clock wakes the wait.
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0) {
    armedminute_ = at.it_value.tv_sec;
    return std::nullopt;
  }
  armedminute_ = 0;
  const auto left =
      std::chrono::seconds(at.it_value.tv_sec - now.tv_sec) - std::chrono::nanoseconds(now.tv_nsec);
  return clock::now() + std::chrono::duration_cast<clock::duration>(left);
}

void minutetimer::fired() noexcept {
  std::uint64_t expirations = 0;
  // ECANCELED when the clock was set: a reason to repaint as well.
  [[maybe_unused]] const ssize_t n = read(fd_, &expirations, sizeof expirations);
  armedminute_ = 0;
}

}  // namespace quintaro
