#include "termbench_proc.h"

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace quintaro::termbench {

namespace {

// "Name:   value ..." lines of a /proc file, the value after the first
// field that matches.
std::optional<long long> field(const std::string& file, std::string_view name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != ':') continue;
    std::istringstream value(line.substr(name.size() + 1));
    long long v = 0;
    if (value >> v) return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<procsample> readproc(pid_t pid) {
  procsample s;
  s.at = std::chrono::steady_clock::now();
  clockid_t clock{};
  timespec cpu{};
  // The process's own CPU clock counts nanoseconds; /proc/<pid>/stat counts
  // ticks of 10 ms, too coarse for an idle program.
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &cpu) != 0) return std::nullopt;
  s.cpuseconds = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
  const std::string dir = "/proc/" + std::to_string(pid);
  const auto vol = field(dir + "/status", "voluntary_ctxt_switches");
  const auto invol = field(dir + "/status", "nonvoluntary_ctxt_switches");
  const auto hwm = field(dir + "/status", "VmHWM");
  if (!vol || !invol || !hwm) return std::nullopt;
  s.voluntary = static_cast<long>(*vol);
  s.involuntary = static_cast<long>(*invol);
  s.peakresidentkib = static_cast<long>(*hwm);
  s.writes = field(dir + "/io", "syscw").value_or(-1);
  return s;
}

}  // namespace quintaro::termbench
