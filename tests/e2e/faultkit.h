#pragma once

// What the fault and soak tests share: a scratch folder for the form, the
// program's launch, the checks of a terminal given back, a look into /proc,
// and the random keys of a user who never quits.

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e::faults {

namespace fs = std::filesystem;
using e2e::workdir;

inline constexpr milliseconds patience{5000};  // waits that should succeed end as soon as they do

inline fs::path formsdir() {
  return e2eformsdir;
}
inline fs::path shippedform() {
  return shippedformfile;
}

inline std::string filetext(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the binary was built with AddressSanitizer.
inline bool sanitized(const fs::path& binary) {
  return filetext(binary).find("__asan_init") != std::string::npos;
}

inline launch quintaro(const workdir& dir, std::string_view term = "xterm-256color",
                       std::string_view locale = "C.UTF-8") {
  launch how;
  how.program = QUINTARO_BINARY;
  how.workdir = dir.path();
  how.env = terminalenv(term, locale);
  return how;
}

// The shipped form is up: its frame's far corner and the first label.
inline bool calculatorshown(const ptysession& t) {
  return t.contains("\u2518") && t.contains("Operand X");
}
inline bool errorstopshown(const ptysession& t) {
  return t.contains("Press the SPACE bar");
}

// Empty when the terminal is as the program found it: the normal screen,
// the modes of the start, a visible cursor; else what is wrong.
inline std::string brokenterminal(const ptysession& t) {
  std::string wrong;
  if (t.altscreen()) wrong += "still on the alternate screen\n";
  const std::string modes = modediff(t.startmodes(), t.modes());
  if (!modes.empty()) wrong += "modes not restored:\n" + modes;
  if (!t.cursor().visible) wrong += "cursor hidden\n";
  return wrong;
}

// Empty unless standard error holds a report of a crash: a sanitizer's, the
// C++ runtime's on an escaped exception, the terminal library's own abort.
inline std::string crashreport(const std::string& errors) {
  // The terminal library reports its own out-of-memory abort as
  // '"?", line 0, col 0: Out of memory'.
  for (std::string_view mark :
       {"AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called", ", col "}) {
    const auto at = errors.find(mark);
    if (at != std::string::npos) return errors.substr(at, 300);
  }
  return {};
}

// Whole lines, without their line feeds.
inline std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A field of /proc/<pid>/status in kB ("VmRSS", "VmPeak"...); none when the
// process is gone.
inline std::optional<long> statuskb(pid_t pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
        line[field.size()] == ':')
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return std::nullopt;
}

// The processor time the process has used so far, in milliseconds.
inline std::optional<long> cputimems(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name may hold blanks and parentheses: fields count from the last ')'.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  for (int i = 3; i <= 13; ++i) fields >> skip;
  long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return std::nullopt;
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

inline long rusagems(const rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Every process in the session the program leads (the harness starts it as
// a session leader), but the leader itself.
inline std::vector<pid_t> othersinsession(pid_t leader) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == leader) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    if (fields >> state >> ppid >> pgrp >> session && (session == leader || ppid == leader))
      found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

// The bytes the process has read so far (from any descriptor; once the
// program runs, nearly all of them keys).
inline std::optional<long> bytesread(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("rchar:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return std::nullopt;
}

// Whether the process is blocked in poll: the program waiting for keys,
// with every key it read worked off.
inline bool blockedinpoll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  if (!(in >> call)) return false;  // "running"
#ifdef SYS_poll
  if (call == SYS_poll) return true;
#endif
  return call == SYS_ppoll;
}

inline int openfds(pid_t pid) {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// The keys of a user who types, moves and edits at random but never quits:
// printable characters and digits, control bytes, and the strings xterm
// sends (in keypad mode) for the arrows, Tab, Shift-Tab, Enter, Del,
// Backspace, Ins, Home, End, the Ctrl-arrows and F1 to F12. Left out: Esc
// and F10, which end the program, and the bytes the terminal turns into
// signals (Ctrl-C, Ctrl-\, Ctrl-Z). Also left out are E and e, so that no
// typed operand reaches a range error by its exponent: a run-time error stop
// remains possible only through the memory (results stored and recalled
// into an operand until a product leaves the range).
class randomkeys {
 public:
  explicit randomkeys(std::uint64_t seed) : rng_(seed) {}

  // One key's bytes.
  std::string next() {
    static constexpr std::string_view sequences[] = {
        "\x1bOA",   "\x1bOB",   "\x1bOC",   "\x1bOD",    "\x1b[A",    "\x1b[B",   "\x1b[C",
        "\x1b[D",   "\t",       "\x1b[Z",   "\r",        "\x1b[3~",   "\x7f",     "\x08",
        "\x1b[2~",  "\x1bOH",   "\x1bOF",   "\x1b[1;5D", "\x1b[1;5C", "\x1bOP",   "\x1bOQ",
        "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",  "\x1b[18~",  "\x1b[19~", "\x1b[20~",
        "\x1b[23~", "\x1b[24~", "\x1b[5~",  "\x1b[6~"};
    // Mostly digits and keys that move and edit: a text that is not a
    // number keeps the cursor in its field with a bell at every try to
    // leave, and a bell discards the keys typed ahead.
    const int kind = pick(100);
    if (kind < 40) return std::string(1, static_cast<char>('0' + pick(10)));
    if (kind < 43) return pick(2) == 0 ? "." : "-";
    if (kind < 48) {
      char c = 0;
      do c = static_cast<char>(' ' + pick(95));
      while (c == 'e' || c == 'E');
      return std::string(1, c);
    }
    if (kind < 55) {
      char c = 0;
      do c = static_cast<char>(pick(32));
      while (c == '\x03' || c == '\x1a' || c == '\x1b');
      return std::string(1, c);
    }
    return std::string(sequences[pick(std::size(sequences))]);
  }

  // `count` keys in one string.
  std::string burst(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += next();
    return out;
  }

 private:
  int pick(std::size_t n) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_));
  }
  std::mt19937_64 rng_;
};

// A seed for the random moments and keys: QUINTARO_SEED when set (to repeat
// a failure), else a fresh one; tests print it with every failure.
inline std::uint64_t seedfromenv() {
  if (const char* s = std::getenv("QUINTARO_SEED"); s != nullptr && *s != '\0')
    return std::strtoull(s, nullptr, 10);
  return std::random_device{}();
}

// A count from the environment, or `fallback` when unset or unreadable.
inline long countfromenv(const char* name, long fallback) {
  const char* s = std::getenv(name);
  if (s == nullptr || *s == '\0') return fallback;
  const long n = std::strtol(s, nullptr, 10);
  return n > 0 ? n : fallback;
}

}  // namespace quintaro::e2e::faults
