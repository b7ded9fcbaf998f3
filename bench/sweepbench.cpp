// A table over a range, beside the peers Debian has: the loan form swept over
// 1,000,000 rates to CSV by the program, against the same table of 1,000
// rows from bc -l and from a shell loop of qalc, scaled to a million; and a
// plot of 10,000 points from the command line.
//
//   sweepbench [--rows N] [--peerrows N] [--only NAME,NAME]
//
// Every table holds the rate, the payment, the total and the interest of
// 200000 over 30 years, the rates evenly from 0.001 % to 10 %. A peer that is
// not installed is skipped with a note (apt-get install bc qalc).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct finished {
  double seconds = 0;
  int status = -1;
  std::size_t lines = 0;
  std::string last;  // the last line of standard output
};

// `script` run by /bin/sh, standard output counted; none when it cannot start.
std::optional<finished> runscript(const std::string& script) {
  std::array<int, 2> out{};
  if (pipe2(out.data(), O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string sh = "/bin/sh", c = "-c", body = script;
  char* argv[] = {sh.data(), c.data(), body.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  finished f;
  std::string line;
  std::array<char, 1 << 16> buf{};
  for (;;) {
    const ssize_t n = read(out[0], buf.data(), buf.size());
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[static_cast<std::size_t>(i)] == '\n') {
        ++f.lines;
        f.last = line;
        line.clear();
      } else {
        line += buf[static_cast<std::size_t>(i)];
      }
    }
  }
  close(out[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  return f;
}

bool installed(const std::string& program) {
  return access(("/usr/bin/" + program).c_str(), X_OK) == 0 ||
         access(("/bin/" + program).c_str(), X_OK) == 0;
}

std::string loadaverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string quintarotable(std::size_t rows) {
  return std::string("'") + SWEEPBENCH_QUINTARO + "' --eval '" + SWEEPBENCH_LOAN +
         "' Principal=200000 Years=30 Rate=0.001:10/" + std::to_string(rows) +
         " --csv --fields Payment,Total,Interest";
}

// bc -l: the same loop and rounding to cents, one CSV line a rate.
std::string bctable(std::size_t rows) {
  const std::string n = std::to_string(rows);
  return "bc -l <<'EOF'\n"
         "define c(x) { auto s; s = scale; scale = 2; x = (x + 0.005) / 1; scale = s; return x; }\n"
         "print \"Rate,Payment,Total,Interest\\n\"\n"
         "for (k = 0; k < " +
         n +
         "; k++) {\n"
         "  r = 0.001 + k * (10 - 0.001) / (" +
         n +
         " - 1); i = r / 1200\n"
         "  p = c(200000 * i / (1 - (1 + i) ^ -360)); t = c(p * 360)\n"
         "  print r, \",\", p, \",\", t, \",\", t - 200000, \"\\n\"\n"
         "}\n"
         "EOF\n";
}

// A shell loop of qalc, one process a row.
std::string qalctable(std::size_t rows) {
  return "echo Rate,Payment,Total,Interest; seq -f '%.6f' 0.001 " +
         std::to_string(9.999 / static_cast<double>(rows - 1)) + " 10 | head -n " +
         std::to_string(rows) +
         " | while read r; do qalc -t \"[round(200000*$r/1200/(1-(1+$r/1200)^-360)*100)/100, "
         "round(200000*$r/1200/(1-(1+$r/1200)^-360)*36000)/100]\"; done";
}

void report(const char* name, const std::optional<finished>& f, std::size_t rows,
            std::size_t scaledto) {
  if (!f || f->status != 0) {
    std::printf("%-22s failed (status %d)\n", name, f ? f->status : -1);
    return;
  }
  const double scaled = f->seconds * static_cast<double>(scaledto) / static_cast<double>(rows);
  std::printf("%-22s %10zu %12.3f %14.1f  %s\n", name, rows, f->seconds, scaled, f->last.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 1000000, peerrows = 1000;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--rows")
      rows = std::strtoul(argv[i + 1], nullptr, 10);
    else if (opt == "--peerrows")
      peerrows = std::strtoul(argv[i + 1], nullptr, 10);
    else if (opt == "--only")
      only = argv[i + 1];
    else {
      std::fprintf(stderr, "sweepbench: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  const auto chosen = [&](const std::string& name) {
    return only.empty() || ("," + only + ",").find("," + name + ",") != std::string::npos;
  };
  std::printf("load average before: %s\n", loadaverage().c_str());
  std::printf("%-22s %10s %12s %14s  %s\n", "table", "rows", "seconds", "s per 1e6 rows",
              "last line");
  report("quintaro --eval --csv", runscript(quintarotable(rows)), rows, 1000000);
  report("quintaro (peer rows)", runscript(quintarotable(peerrows)), peerrows, 1000000);
  for (const char* peer : {"bc", "qalc"}) {
    if (!chosen(peer)) continue;
    if (!installed(peer)) {
      std::printf("%-22s not installed: skipped (apt-get install %s)\n", peer, peer);
      continue;
    }
    report(peer == std::string("bc") ? "bc -l" : "qalc, a shell loop",
           runscript(peer == std::string("bc") ? bctable(peerrows) : qalctable(peerrows)), peerrows,
           1000000);
  }
  // A plot of 10,000 points, the whole run of the program.
  const std::string plot = std::string("'") + SWEEPBENCH_QUINTARO +
                           "' --plot 'sin(x) * x' x=0:100/10000 --size 80x24 > /dev/null";
  std::vector<double> times;
  for (int i = 0; i < 20; ++i)
    if (const auto f = runscript(plot); f && f->status == 0) times.push_back(f->seconds);
  std::sort(times.begin(), times.end());
  if (!times.empty())
    std::printf("\n--plot of 10000 points, start to exit: median %.1f ms, fastest %.1f ms\n",
                times[times.size() / 2] * 1000, times.front() * 1000);
  return 0;
}
