// The calculator from the shell beside bc -l and qalc, in one run: the time
// from start to exit of one expression on the command line, and the rate of
// many expressions read from standard input, one a line.
//
//   evalbench [--startups N] [--lines N] [--peerlines N] [--only NAME,NAME]
//
// Every program gets the same texts: "sqrt(2) * 3 + 1 / 7 - 2 ^ 10" alone,
// and the lines "I * 3 + sqrt(I) / 7" for I from 1. A peer that is not
// installed is skipped with a note (apt-get install bc qalc). /bin/true
// starts and exits beside them, the floor of any dynamically linked
// program: the start of -e is also given as a multiple of its.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using clock_ = std::chrono::steady_clock;

constexpr const char* expression = "sqrt(2) * 3 + 1 / 7 - 2 ^ 10";

struct finished {
  double seconds = 0;
  int status = -1;
  std::size_t lines = 0;  // of standard output
  std::string first;      // its first line
};

// Runs `args` (found on PATH) with `input` on standard input, counting the
// lines of standard output; none when it cannot start.
std::optional<finished> runonce(const std::vector<std::string>& args, const std::string& input) {
  std::array<int, 2> in{}, out{};
  if (pipe2(in.data(), O_CLOEXEC) != 0 || pipe2(out.data(), O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> store = args;
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = clock_::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return std::nullopt;
  }
  finished f;
  std::size_t sent = 0;
  // Never blocked on a full pipe while the program waits for its output to be read.
  int writer = in[1];
  fcntl(writer, F_SETFL, O_NONBLOCK);
  if (input.empty()) {
    close(writer);
    writer = -1;
  }
  std::array<char, 1 << 16> buf{};
  bool firstdone = false;
  for (;;) {
    std::array<pollfd, 2> fds = {{{out[0], POLLIN, 0}, {writer, POLLOUT, 0}}};
    if (poll(fds.data(), writer >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (writer >= 0 && fds[1].revents != 0) {
      const ssize_t n = write(writer, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || sent == input.size()) {
        close(writer);
        writer = -1;
      }
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(out[0], buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const std::string_view got(buf.data(), static_cast<std::size_t>(n));
      f.lines += static_cast<std::size_t>(std::count(got.begin(), got.end(), '\n'));
      if (!firstdone) {
        f.first += got.substr(0, got.find('\n'));
        firstdone = got.find('\n') != std::string_view::npos;
      }
    }
  }
  if (writer >= 0) close(writer);
  close(out[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  f.seconds = std::chrono::duration<double>(clock_::now() - start).count();
  f.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  return f;
}

struct peer {
  std::string name;
  std::vector<std::string> oneshot;  // one expression ...
  bool oneshotstdin;                 // ... on standard input rather than in the arguments
  std::vector<std::string> stream;   // reads lines from standard input; empty: starts only
  bool peerlines;                    // a slow peer: --peerlines lines instead of --lines
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string loadaverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return program.find('/') != std::string::npos && access(program.c_str(), X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int startups = 200;
  std::size_t lines = 100000;
  std::size_t peerlines = 1000;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--startups")
      startups = std::atoi(argv[i + 1]);
    else if (opt == "--lines")
      lines = std::strtoul(argv[i + 1], nullptr, 10);
    else if (opt == "--peerlines")
      peerlines = std::strtoul(argv[i + 1], nullptr, 10);
    else if (opt == "--only")
      only = argv[i + 1];
    else {
      std::fprintf(stderr, "evalbench: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  const std::vector<peer> peers = {
      {"quintaro",
       {EVALBENCH_QUINTARO, "-e", expression},
       false,
       {EVALBENCH_QUINTARO, "-e", "-"},
       false},
      {"bc", {"bc", "-l"}, true, {"bc", "-l"}, false},
      // qalc waits about 20 ms a line from a file or pipe, so it gets fewer.
      {"qalc", {"qalc", "-t", expression}, false, {"qalc", "-t", "-f", "/dev/stdin"}, true},
      {"true", {"/bin/true"}, false, {}, false},
  };

  std::string many, fewer;
  for (std::size_t i = 1; i <= std::max(lines, peerlines); ++i) {
    const std::string line = std::to_string(i) + " * 3 + sqrt(" + std::to_string(i) + ") / 7\n";
    if (i <= lines) many += line;
    if (i <= peerlines) fewer += line;
  }

  std::printf("load average before: %s\n", loadaverage().c_str());
  std::printf("one expression: '%s'; %d starts each (qalc: %d), median and fastest\n", expression,
              startups, std::max(1, startups / 10));
  std::printf("from standard input: %zu lines (qalc: %zu)\n\n", lines, peerlines);
  std::printf("%-10s %14s %14s %16s %14s  %s\n", "program", "start-exit ms", "fastest ms",
              "lines/s", "lines", "one expression gives");
  // The starts of all programs take turns, so that a busy moment of the
  // machine falls on each alike; qalc starts every tenth turn.
  std::vector<const peer*> chosen;
  for (const peer& p : peers) {
    if (!only.empty() && ("," + only + ",").find("," + p.name + ",") == std::string::npos) continue;
    if (!installed(p.oneshot.front())) {
      std::printf("%-10s not installed: skipped (apt-get install %s)\n", p.name.c_str(),
                  p.name.c_str());
      continue;
    }
    chosen.push_back(&p);
  }
  std::vector<std::vector<double>> times(chosen.size());
  std::vector<std::string> shown(chosen.size());
  for (int r = 0; r < startups; ++r)
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const peer& p = *chosen[k];
      if (p.peerlines && r % 10 != 0) continue;
      const auto f = runonce(p.oneshot, p.oneshotstdin ? std::string(expression) + "\n" : "");
      if (!f) continue;
      times[k].push_back(f->seconds * 1000);
      shown[k] = f->first;
    }
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const peer& p = *chosen[k];
    if (p.stream.empty()) {
      if (!times[k].empty())
        std::printf("%-10s %14.3f %14.3f\n", p.name.c_str(), median(times[k]),
                    *std::min_element(times[k].begin(), times[k].end()));
      continue;
    }
    const std::string& input = p.peerlines ? fewer : many;
    const std::size_t count = p.peerlines ? peerlines : lines;
    const auto streamed = runonce(p.stream, input);
    if (times[k].empty() || !streamed) {
      std::printf("%-10s could not be run\n", p.name.c_str());
      continue;
    }
    std::printf("%-10s %14.3f %14.3f %16.0f %14zu  %s\n", p.name.c_str(), median(times[k]),
                *std::min_element(times[k].begin(), times[k].end()),
                static_cast<double>(count) / streamed->seconds, streamed->lines, shown[k].c_str());
    if (streamed->lines != count)
      std::printf("           (%zu lines written for %zu read: a line was lost or split)\n",
                  streamed->lines, count);
  }
  // The start of -e as a multiple of the floor's, in this run.
  std::optional<double> ours, floor;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    if (times[k].empty()) continue;
    if (chosen[k]->name == "quintaro") ours = median(times[k]);
    if (chosen[k]->name == "true") floor = median(times[k]);
  }
  if (ours && floor && *floor > 0)
    std::printf("\nquintaro -e start to exit: %.2f times /bin/true's\n", *ours / *floor);
  std::printf("\nload average after: %s\n", loadaverage().c_str());
  return 0;
}
