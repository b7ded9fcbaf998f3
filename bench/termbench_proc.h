#pragma once

// What the kernel tells about a running process: its CPU time to the
// nanosecond, its context switches, its peak resident size and how many
// writes it made.

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace quintaro::termbench {

struct procsample {
  double cpuseconds = 0;     // user + system, all threads
  long voluntary = 0;        // context switches: waits (wake-ups)
  long involuntary = 0;      // context switches: preemptions
  long peakresidentkib = 0;  // VmHWM
  long long writes = 0;      // write system calls (syscw)
  std::chrono::steady_clock::time_point at;
};

// None when the process is gone or cannot be read.
std::optional<procsample> readproc(pid_t pid);

}  // namespace quintaro::termbench
