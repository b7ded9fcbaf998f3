#include "console/clock.h"

#include <ctime>

namespace quintaro {

namespace {

clockreading local(const timespec& now) noexcept {
  // localtime_r does not look at the zone file again on every call, which
  // matters because every repaint reads the clock.
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace

clockreading readsystemclock() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return local(now);
}

clockreading systemclock::read() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != second_) {
    second_ = now.tv_sec;
    last_ = local(now);
  }
  last_.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return last_;
}

}  // namespace quintaro
