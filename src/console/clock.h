#pragma once

namespace quintaro {

// One reading of the local date and time.
struct clockreading {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  friend bool operator==(const clockreading&, const clockreading&) = default;
};

// The local clock of the system.
clockreading readsystemclock() noexcept;

// The same clock read often: the local date and time worked out once per
// second of the system clock (the conversion costs more than a repaint's
// painting of a field).
class systemclock {
 public:
  clockreading read() noexcept;

 private:
  long long second_ = -1;
  clockreading last_;
};

}  // namespace quintaro
