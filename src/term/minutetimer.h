#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quintaro {

// A timer on the real clock that goes off when the local clock's minute
// changes, and also when the clock is set, so that a clock field is
// repainted at once. A descriptor to wait on with poll.
class minutetimer {
 public:
  using clock = std::chrono::steady_clock;

  minutetimer() = default;
  minutetimer(const minutetimer&) = delete;
  minutetimer& operator=(const minutetimer&) = delete;
  ~minutetimer() { close(); }

  // False (errno set) when the kernel makes no timer.
  bool open();
  void close() noexcept;
  int fd() const noexcept { return fd_; }

  // Sets the timer to the next minute of the local clock; when it cannot
  // (an old kernel), gives the time to wait for instead.
  std::optional<clock::time_point> arm();
  // The timer went off: takes its expiry, and the next arm sets it again.
  void fired() noexcept;

 private:
  int fd_ = -1;
  std::int64_t armedminute_ = 0;  // when the timer is set to go off; 0: not set
};

}  // namespace quintaro
