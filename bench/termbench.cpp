// The calculator in a real pseudo-terminal, side by side in one run with a
// raw echo program (the terminal's own floor) and two peer programs: sc, a
// terminal spreadsheet calculator, and dialog --form, a full-screen form.
// Each is started, left idle, typed into, moved about in and ended the same
// way; the screen is read back through the emulator, so a key counts as
// answered only when its whole change is on the screen.
//
//   termbench [--reps N] [--startups N] [--idle SECONDS] [--quiet MS]
//             [--only NAME,NAME] [--show]
//
// TERMBENCH_BEFORE=PROGRAM (and TERMBENCH_BEFORE_FORMS=FOLDER) adds an older
// build of the calculator, named "before", to the same run.

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "termbench_proc.h"
#include "termbench_screen.h"
#include "termbench_stats.h"

namespace quintaro::termbench {
namespace {

namespace fs = std::filesystem;
using clock_ = std::chrono::steady_clock;
using e2e::milliseconds;

double millis(clock_::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A terminal's screen at start: blank, the cursor at the top left.
shot blankshot(int rows, int cols) {
  shot s;
  s.rows = rows;
  s.cols = cols;
  shotcell blank;
  blank.chars = U" ";
  s.cells.assign(static_cast<std::size_t>(rows * cols), blank);
  return s;
}

std::string loadaverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct key {
  std::string bytes;                  // sent as they stand,
  VTermKey special = VTERM_KEY_NONE;  // or a key as the emulator encodes it
  VTermModifier mod = VTERM_MOD_NONE;
};

key text(std::string s) {
  return key{std::move(s)};
}
key special(VTermKey k, VTermModifier m = VTERM_MOD_NONE) {
  return key{{}, k, m};
}

void sendkey(e2e::ptysession& t, const key& k) {
  if (k.special != VTERM_KEY_NONE) {
    t.presskey(k.special, k.mod);
  } else {
    t.send(k.bytes);
  }
}

// One measured key. A cycle of steps ends where it began, so that it can be
// repeated and every repetition must end on the same screens.
struct step {
  std::vector<key> prep;  // typed first, each left to settle; not measured
  key press;
  std::string row;      // where its figures go; empty: not shown
  bool fewest = false;  // work out the fewest bytes of its change too
};

struct phase {
  std::vector<key> setup;
  std::vector<step> cycle;
  int reps = 0;  // 0: the run's count
};

struct subject {
  std::string name;
  e2e::launch how;
  std::vector<key> setup;  // after the start-up and the idle time
  std::vector<phase> phases;
  key quit;
  std::optional<key> confirm;  // answers a question the quit key may ask
  std::string skipped;         // why it does not run; empty when it does
};

struct settings {
  int reps = 30;
  int startups = 20;
  double idleseconds = 10;
  milliseconds quiet{30};
  std::vector<std::string> only;
  bool show = false;
};

// The answer to a key: output came, then `quiet` without any, and the
// screen is the expected one (when one is expected).
struct answer {
  bool ok = false;
  clock_::time_point last;  // when the last byte of it was read
  shot screen;
};

answer settle(e2e::ptysession& t, const std::optional<shot>& want, milliseconds quiet,
              milliseconds patience, std::size_t outbefore) {
  const auto deadline = clock_::now() + patience;
  auto left = [&] {
    return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - clock_::now()));
  };
  for (;;) {
    while (t.output().size() == outbefore && !t.status() && clock_::now() < deadline)
      t.pump(left());
    t.waitquiet(quiet, left());
    answer a{false, t.lastoutputat(), takeshot(t)};
    a.ok = t.output().size() != outbefore && (!want || a.screen == *want);
    if (a.ok || t.status() || clock_::now() >= deadline) return a;
    outbefore = t.output().size();
  }
}

void typeandsettle(e2e::ptysession& t, const key& k, milliseconds quiet) {
  const std::size_t before = t.output().size();
  sendkey(t, k);
  settle(t, std::nullopt, quiet, milliseconds(1500), before);
}

// Samples by table row, then by program.
using samples = std::map<std::string, std::map<std::string, std::vector<double>>>;

struct notes {
  std::map<std::string, int> lost;  // samples whose screen was not the expected one
  std::vector<std::string> lines;
};

// The time from the quit key to the end of the process, seen on a pidfd of
// our own so that reaping and reading the last output do not count.
std::optional<double> quittime(e2e::ptysession& t, const key& quit) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, t.pid(), 0));
  if (fd < 0) return std::nullopt;
  std::atomic<bool> waiting{false};
  clock_::time_point ended{};
  bool seen = false;
  std::thread waiter([&] {
    pollfd p{fd, POLLIN, 0};
    waiting = true;
    seen = poll(&p, 1, 10000) == 1;
    ended = clock_::now();
  });
  while (!waiting) std::this_thread::yield();
  const auto sent = clock_::now();
  sendkey(t, quit);
  t.waitexit(milliseconds(10000));
  waiter.join();
  close(fd);
  if (!seen) return std::nullopt;
  return millis(ended - sent);
}

void startups(std::vector<subject>& subjects, const settings& opt, samples& out, notes& n) {
  std::map<std::string, std::optional<shot>> want;
  // The first round only learns each complete screen (and warms the caches).
  for (int rep = 0; rep <= opt.startups; ++rep) {
    for (subject& s : subjects) {
      if (!s.skipped.empty()) continue;
      const auto start = clock_::now();
      e2e::ptysession t(s.how);
      answer a = settle(t, want[s.name], opt.quiet, milliseconds(3000), 0);
      if (t.status()) {
        s.skipped = "it ended at start: " + t.dump();
        continue;
      }
      if (rep == 0 || !a.ok) {
        if (rep != 0) ++n.lost[s.name];
        want[s.name] = a.screen;
        if (opt.show && rep == 0) std::cout << s.name << ", the complete screen:\n" << t.dump();
      } else {
        out["startup"][s.name].push_back(millis(a.last - start));
        out["startup bytes"][s.name].push_back(static_cast<double>(t.output().size()));
        out["startup fewest"][s.name].push_back(
            static_cast<double>(minupdatebytes(blankshot(t.rows(), t.cols()), a.screen)));
      }
      const auto q = quittime(t, s.quit);
      if (rep != 0 && q) out["quit"][s.name].push_back(*q);
    }
  }
}

// A program kept running through the whole measurement.
struct live {
  subject* s;
  std::unique_ptr<e2e::ptysession> t;
  std::vector<std::optional<shot>> want;  // of the phase being measured, step by step
};

// Every program idle at the same time: nothing runs but the programs and
// this loop, which reads whatever they send.
void idle(std::vector<live>& running, const settings& opt, samples& out) {
  std::vector<std::optional<procsample>> first;
  std::vector<std::size_t> before;
  for (live& l : running) {
    first.push_back(readproc(l.t->pid()));
    before.push_back(l.t->output().size());
  }
  const auto end = clock_::now() + std::chrono::duration_cast<clock_::duration>(
                                       std::chrono::duration<double>(opt.idleseconds));
  while (clock_::now() < end) {
    for (live& l : running) l.t->pump(milliseconds(10));
  }
  for (std::size_t i = 0; i < running.size(); ++i) {
    const auto& a = first[i];
    const auto b = readproc(running[i].t->pid());
    if (!a || !b) continue;
    const std::string& name = running[i].s->name;
    const double seconds = std::chrono::duration<double>(b->at - a->at).count();
    out["idle cpu"][name].push_back(100.0 * (b->cpuseconds - a->cpuseconds) / seconds);
    out["idle wakeups"][name].push_back(static_cast<double>(b->voluntary - a->voluntary) / seconds);
    out["idle bytes"][name].push_back(
        static_cast<double>(running[i].t->output().size() - before[i]));
  }
}

// One round of a phase's cycle. Round 0 learns the screens each step must
// end on.
void runcycle(live& l, const phase& p, int rep, const settings& opt, samples& out, notes& n) {
  e2e::ptysession& t = *l.t;
  const std::string& name = l.s->name;
  for (std::size_t i = 0; i < p.cycle.size(); ++i) {
    const step& st = p.cycle[i];
    for (const key& k : st.prep) typeandsettle(t, k, opt.quiet);
    const shot before = takeshot(t);
    const auto pa = readproc(t.pid());
    const std::size_t outbefore = t.output().size();
    const auto start = clock_::now();
    sendkey(t, st.press);
    answer a = settle(t, l.want[i], opt.quiet, milliseconds(1500), outbefore);
    const auto pb = readproc(t.pid());
    if (rep == 0 || !a.ok) {
      if (rep != 0) ++n.lost[name];
      l.want[i] = a.screen;
      if (opt.show && rep == 0 && !st.row.empty()) {
        std::cout << name << ", after " << st.row << " ("
                  << e2e::escapebytes(t.output().substr(outbefore)) << "):\n"
                  << t.dump();
      }
      continue;
    }
    if (st.row.empty()) continue;
    out[st.row][name].push_back(millis(a.last - start));
    out[st.row + " bytes"][name].push_back(static_cast<double>(t.output().size() - outbefore));
    if (pa && pb && pa->writes >= 0)
      out[st.row + " writes"][name].push_back(static_cast<double>(pb->writes - pa->writes));
    if (st.fewest) {
      out[st.row + " fewest"][name].push_back(
          static_cast<double>(minupdatebytes(before, a.screen)));
      out[st.row + " cells"][name].push_back(changedcells(before, a.screen));
    }
  }
}

// All programs at once, taking turns round by round, so that a change in
// the machine's load falls on all of them alike.
void sessions(std::vector<subject>& subjects, const settings& opt, samples& out, notes& n) {
  std::vector<live> running;
  for (subject& s : subjects) {
    if (!s.skipped.empty()) continue;
    auto t = std::make_unique<e2e::ptysession>(s.how);
    settle(*t, std::nullopt, opt.quiet, milliseconds(3000), 0);
    if (t->status()) {
      s.skipped = "it ended at start: " + t->dump();
      continue;
    }
    running.push_back(live{&s, std::move(t), {}});
  }
  std::cout << "idle for " << opt.idleseconds << " s...\n" << std::flush;
  idle(running, opt, out);
  for (live& l : running) {
    for (const key& k : l.s->setup) typeandsettle(*l.t, k, opt.quiet);
    if (opt.show) std::cout << l.s->name << ", set up:\n" << l.t->dump();
  }
  std::size_t phases = 0;
  for (const live& l : running) phases = std::max(phases, l.s->phases.size());
  std::cout << "typing..." << std::endl;
  for (std::size_t p = 0; p < phases; ++p) {
    int rounds = 0;
    for (live& l : running) {
      if (p >= l.s->phases.size()) continue;
      const phase& ph = l.s->phases[p];
      for (const key& k : ph.setup) typeandsettle(*l.t, k, opt.quiet);
      l.want.assign(ph.cycle.size(), std::nullopt);
      rounds = std::max(rounds, ph.reps > 0 ? ph.reps : opt.reps);
    }
    for (int rep = 0; rep <= rounds; ++rep) {
      for (live& l : running) {
        if (p >= l.s->phases.size()) continue;
        const phase& ph = l.s->phases[p];
        if (rep <= (ph.reps > 0 ? ph.reps : opt.reps)) runcycle(l, ph, rep, opt, out, n);
      }
    }
  }
  for (live& l : running) {
    if (const auto pr = readproc(l.t->pid()))
      out["peak rss"][l.s->name].push_back(static_cast<double>(pr->peakresidentkib) / 1024.0);
    sendkey(*l.t, l.s->quit);
    auto st = l.t->waitexit(milliseconds(3000));
    if (!st && l.s->confirm) {
      sendkey(*l.t, *l.s->confirm);
      st = l.t->waitexit(milliseconds(3000));
    }
    if (!st) n.lines.push_back(l.s->name + " did not end after its quit key");
  }
}

// --- the programs -----------------------------------------------------------

std::string digits20() {
  return "12345678901234567890";
}

std::optional<fs::path> onpath(const std::string& name) {
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    fs::path p = fs::path(dir) / name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// A digit typed and taken back, a burst of 20 digits and 20 Backspaces, a
// move to the next field or cell and back: the same for every program.
std::vector<phase> typingphases(key next, key back) {
  const key bs = special(VTERM_KEY_BACKSPACE);
  return {
      {{}, {{{}, text("7"), "digit", true}, {{}, bs, ""}}},
      {{}, {{{}, text(digits20()), "burst", true}, {{}, text(std::string(20, '\x7f')), ""}}},
      {{}, {{{}, next, "move", true}, {{}, back, ""}}},
  };
}

subject quintarosubject(const fs::path& program, const fs::path& forms) {
  subject s;
  s.name = "quintaro";
  s.how.program = program.string();
  s.how.workdir = forms;
  s.how.env = e2e::terminalenv("xterm-256color", "C.UTF-8");
  // X '0.5' and Y '4', the cursor behind the X: every result then changes
  // with a digit typed into X.
  s.setup = {text("0.5"),
             special(VTERM_KEY_TAB),
             text("4"),
             special(VTERM_KEY_TAB, VTERM_MOD_SHIFT),
             special(VTERM_KEY_RIGHT),
             special(VTERM_KEY_RIGHT),
             special(VTERM_KEY_RIGHT)};
  s.phases = typingphases(special(VTERM_KEY_TAB), special(VTERM_KEY_TAB, VTERM_MOD_SHIFT));
  // The burst from '0.' so that 22 characters stay inside the 23 of X.
  s.phases[1].setup = {special(VTERM_KEY_BACKSPACE)};
  s.quit = special(VTERM_KEY_ESCAPE);
  if (access(program.c_str(), X_OK) != 0) s.skipped = program.string() + " is not built";
  return s;
}

subject rawechosubject(const fs::path& program) {
  subject s;
  s.name = "rawecho";
  s.how.program = program.string();
  s.how.env = e2e::terminalenv("xterm-256color", "C.UTF-8");
  // Tab moves to the next tab stop, Enter back to the first column.
  s.phases = typingphases(special(VTERM_KEY_TAB), special(VTERM_KEY_ENTER));
  s.quit = special(VTERM_KEY_ESCAPE);
  if (access(program.c_str(), X_OK) != 0) s.skipped = program.string() + " is not built";
  return s;
}

// The calculator's operands in A0 and B0 and its fifteen results as
// formulas, so that sc recomputes as much as the calculator does.
constexpr const char* sheet =
    "let A0 = 0.5\n"
    "let B0 = 4\n"
    "let A2 = A0+B0\n"
    "let B2 = A0-B0\n"
    "let C2 = A0*B0\n"
    "let D2 = A0/B0\n"
    "let E2 = B0/A0\n"
    "let A3 = @abs(A0)^B0\n"
    "let B3 = @abs(B0)^A0\n"
    "let C3 = @abs(A0)^(1/B0)\n"
    "let D3 = @exp(A0)\n"
    "let E3 = @ln(@abs(A0))\n"
    "let A4 = @log(@abs(A0))\n"
    "let B4 = @sin(@dtr(A0))\n"
    "let C4 = @cos(@dtr(A0))\n"
    "let D4 = @tan(@dtr(A0))\n"
    "let E4 = @atan(@dtr(A0))\n";

subject scsubject(const fs::path& dir) {
  subject s;
  s.name = "sc";
  const auto program = onpath("sc");
  if (!program) {
    s.skipped = "sc is not installed (apt-get install sc)";
    return s;
  }
  std::ofstream(dir / "calc.sc") << sheet;
  s.how.program = program->string();
  s.how.args = {"calc.sc"};
  s.how.workdir = dir;
  s.how.env = e2e::terminalenv("xterm-256color", "C.UTF-8");
  // Typing goes into the entry line of A0, "let A0 = 0.5"; sc recomputes
  // when Enter takes the entry.
  s.setup = {text("="), text("0.5")};
  const key enter = special(VTERM_KEY_ENTER);
  s.phases = typingphases(special(VTERM_KEY_RIGHT), special(VTERM_KEY_LEFT));
  // Moving needs the entry taken; the move phase comes last of the three.
  s.phases[2].setup = {enter};
  s.phases.push_back(
      {{},
       {{{text("="), text("0.57")}, enter, "commit", true}, {{text("="), text("0.5")}, enter, ""}},
       0});
  // Esc in the entry line goes to its edit mode; a second leaves it.
  s.phases.push_back({{},
                      {{{text("=")}, special(VTERM_KEY_ESCAPE), "esc", false},
                       {{}, special(VTERM_KEY_ESCAPE), ""}},
                      3});
  s.quit = text("q");
  s.confirm = text("n");  // do not save the changed sheet
  return s;
}

subject dialogsubject() {
  subject s;
  s.name = "dialog";
  const auto program = onpath("dialog");
  if (!program) {
    s.skipped = "dialog is not installed (apt-get install dialog)";
    return s;
  }
  s.how.program = program->string();
  s.how.args = {
      "--form", "Two operands", "12", "50",        "4", "Operand X", "1",  "1",  "",   "1",
      "14",     "24",           "40", "Operand Y", "2", "1",         "",   "2",  "14", "24",
      "40",     "Memory",       "3",  "1",         "",  "3",         "14", "24", "40"};
  s.how.workdir = fs::temp_directory_path();
  s.how.env = e2e::terminalenv("xterm-256color", "C.UTF-8");
  s.setup = {text("0.5")};
  s.phases = typingphases(special(VTERM_KEY_DOWN), special(VTERM_KEY_UP));
  s.quit = special(VTERM_KEY_ESCAPE);
  return s;
}

// --- the table ---------------------------------------------------------------

struct rowdef {
  std::string key;
  std::string label;
  int decimals;  // for the median
};

const std::vector<rowdef>& rows() {
  static const std::vector<rowdef> r = {
      {"startup", "start-up to complete screen, ms", 2},
      {"startup bytes", "start-up, bytes", 0},
      {"startup fewest", "start-up, fewest bytes", 0},
      {"idle cpu", "idle CPU, % of one core", 4},
      {"idle wakeups", "idle wake-ups per s", 2},
      {"idle bytes", "idle, bytes sent", 0},
      {"digit", "digit typed, ms", 3},
      {"digit bytes", "digit typed, bytes", 0},
      {"digit fewest", "digit typed, fewest bytes", 0},
      {"digit cells", "digit typed, cells changed", 0},
      {"digit writes", "digit typed, write calls", 0},
      {"move", "next field (Tab), ms", 3},
      {"move bytes", "next field, bytes", 0},
      {"move writes", "next field, write calls", 0},
      {"burst", "burst of 20 digits, ms", 3},
      {"burst bytes", "burst of 20 digits, bytes", 0},
      {"burst fewest", "burst, fewest bytes", 0},
      {"burst writes", "burst, write calls", 0},
      {"commit", "sc: Enter takes the entry, ms", 3},
      {"commit bytes", "sc: Enter takes the entry, bytes", 0},
      {"esc", "sc: Esc in the entry line, ms", 1},
      {"quit", "quit key to end of process, ms", 2},
      {"peak rss", "peak resident, MiB", 2},
  };
  return r;
}

std::string number(double v, int decimals) {
  char buf[64];
  if (decimals == 0 && v != std::floor(v)) decimals = 1;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string figure(const summary& s, int decimals) {
  if (s.count == 0) return "–";
  std::string out = number(s.median, decimals);
  if (s.count > 1 && s.min != s.max)
    out += " (" + number(s.min, decimals) + "–" + number(s.max, decimals) + ")";
  return out;
}

std::string ratio(const summary& ours, const summary& theirs) {
  if (ours.count == 0 || theirs.count == 0) return "–";
  if (theirs.median == 0) return ours.median == 0 ? "1" : "–";
  return number(ours.median / theirs.median, 2);
}

void printtable(const std::vector<subject>& subjects, const samples& all) {
  const std::string ours = "quintaro";
  std::vector<std::string> names;
  for (const subject& s : subjects) names.push_back(s.name);
  std::cout << "| figure (median, min–max) |";
  for (const auto& n : names) std::cout << ' ' << n << " |";
  for (const auto& n : names)
    if (n != ours) std::cout << " ours ÷ " << n << " |";
  std::cout << "\n|---|";
  for (std::size_t i = 0; i < 2 * names.size() - 1; ++i) std::cout << "---|";
  std::cout << '\n';
  for (const rowdef& r : rows()) {
    const auto it = all.find(r.key);
    if (it == all.end()) continue;
    auto of = [&](const std::string& n) {
      const auto f = it->second.find(n);
      return f == it->second.end() ? summary{} : summarize(f->second);
    };
    std::cout << "| " << r.label << " |";
    for (const auto& n : names) std::cout << ' ' << figure(of(n), r.decimals) << " |";
    for (const auto& n : names)
      if (n != ours) std::cout << ' ' << ratio(of(ours), of(n)) << " |";
    std::cout << '\n';
  }
}

std::optional<double> medianof(const samples& all, const std::string& row, const std::string& who) {
  const auto r = all.find(row);
  if (r == all.end()) return std::nullopt;
  const auto w = r->second.find(who);
  if (w == r->second.end() || w->second.empty()) return std::nullopt;
  return summarize(w->second).median;
}

// Each goal of the calculator against its figure.
void printgoals(const samples& all) {
  const std::string q = "quintaro";
  struct goal {
    std::string what;
    std::optional<double> value;
    std::optional<double> limit;
    std::string unit;
  };
  auto times = [](std::optional<double> v, double f) -> std::optional<double> {
    if (!v) return std::nullopt;
    return *v * f;
  };
  std::optional<double> betterpeer;
  for (const char* peer : {"sc", "dialog"}) {
    const auto m = medianof(all, "digit", peer);
    if (m && (!betterpeer || *m < *betterpeer)) betterpeer = m;
  }
  const std::vector<goal> goals = {
      {"idle CPU at most 0.02 % of one core", medianof(all, "idle cpu", q), 0.02, " %"},
      {"idle wake-ups at most 1 per s", medianof(all, "idle wakeups", q), 1.0, "/s"},
      {"start-up to complete screen under 5 ms", medianof(all, "startup", q), 5.0, " ms"},
      {"start-up within 1.5x of the raw echo", medianof(all, "startup", q),
       times(medianof(all, "startup", "rawecho"), 1.5), " ms"},
      {"Esc to exit under 30 ms", medianof(all, "quit", q), 30.0, " ms"},
      {"digit latency within 1.3x of the raw echo", medianof(all, "digit", q),
       times(medianof(all, "digit", "rawecho"), 1.3), " ms"},
      {"digit latency no worse than the better peer", medianof(all, "digit", q), betterpeer, " ms"},
      {"bytes per digit within 1.2x of the fewest", medianof(all, "digit bytes", q),
       times(medianof(all, "digit fewest", q), 1.2), " bytes"},
      {"peak resident at most 3.0 MiB", medianof(all, "peak rss", q), 3.0, " MiB"},
  };
  std::cout << "\nGoals of the calculator:\n";
  for (const goal& g : goals) {
    std::cout << "  " << g.what << ": ";
    if (!g.value || !g.limit) {
      std::cout << "not measured\n";
      continue;
    }
    const bool met = *g.value <= *g.limit;
    std::cout << number(*g.value, 4) << g.unit << " against " << number(*g.limit, 4) << g.unit
              << (met ? ": met" : ": missed, " + number(*g.value / *g.limit, 2) + "x the limit")
              << '\n';
  }
}

bool parseargs(int argc, char** argv, settings& opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (a == "--show") {
      opt.show = true;
    } else if (a == "--reps" && (v = value())) {
      opt.reps = std::max(1, std::atoi(v->c_str()));
    } else if (a == "--startups" && (v = value())) {
      opt.startups = std::max(1, std::atoi(v->c_str()));
    } else if (a == "--idle" && (v = value())) {
      opt.idleseconds = std::max(0.1, std::atof(v->c_str()));
    } else if (a == "--quiet" && (v = value())) {
      opt.quiet = milliseconds(std::max(1, std::atoi(v->c_str())));
    } else if (a == "--only" && (v = value())) {
      std::istringstream names(*v);
      for (std::string n; std::getline(names, n, ',');) opt.only.push_back(n);
    } else {
      std::cerr << "usage: termbench [--reps N] [--startups N] [--idle SECONDS] [--quiet MS]\n"
                   "                 [--only quintaro,rawecho,sc,dialog] [--show]\n";
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace quintaro::termbench

int main(int argc, char** argv) {
  using namespace quintaro::termbench;
  settings opt;
  if (!parseargs(argc, argv, opt)) return 2;

  std::string scratch = (fs::temp_directory_path() / "termbench-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const char* quintarobin = std::getenv("TERMBENCH_QUINTARO");
  const char* formsdir = std::getenv("TERMBENCH_FORMS");
  std::vector<subject> subjects = {
      quintarosubject(quintarobin != nullptr ? quintarobin : TERMBENCH_QUINTARO,
                      formsdir != nullptr ? formsdir : TERMBENCH_FORMS),
      rawechosubject(TERMBENCH_RAWECHO), scsubject(scratch), dialogsubject()};
  // An older build of the calculator beside this one, to show a change.
  if (const char* before = std::getenv("TERMBENCH_BEFORE"); before != nullptr) {
    const char* beforeforms = std::getenv("TERMBENCH_BEFORE_FORMS");
    subjects.push_back(
        quintarosubject(before, beforeforms != nullptr ? beforeforms : TERMBENCH_FORMS));
    subjects.back().name = "before";
  }
  if (!opt.only.empty()) {
    for (subject& s : subjects)
      if (std::find(opt.only.begin(), opt.only.end(), s.name) == opt.only.end())
        s.skipped = "left out by --only";
  }

  std::cout << "termbench: " << std::thread::hardware_concurrency()
            << " cores, TERM=xterm-256color, "
            << "80x25, C.UTF-8; " << opt.startups << " start-ups, " << opt.reps
            << " repetitions of each key, " << opt.idleseconds << " s idle, settled after "
            << opt.quiet.count() << " ms without output; load average " << loadaverage() << '\n'
            << std::flush;
  samples all;
  notes n;
  int status = 0;
  try {
    std::cout << "start-ups...\n" << std::flush;
    startups(subjects, opt, all, n);
    sessions(subjects, opt, all, n);
  } catch (const std::exception& e) {
    std::cerr << "termbench: " << e.what() << '\n';
    status = 1;
  }
  std::vector<subject> shown;
  for (const subject& s : subjects) {
    if (s.skipped.empty()) {
      shown.push_back(s);
    } else if (s.skipped != "left out by --only") {
      std::cout << "skipped " << s.name << ": " << s.skipped << '\n';
    }
  }
  std::cout << '\n';
  printtable(shown, all);
  for (const auto& [who, count] : n.lost)
    std::cout << "\n"
              << who << ": " << count
              << " samples ended on another screen than expected (the clock?) and were left out";
  if (!n.lost.empty()) std::cout << '\n';
  for (const auto& line : n.lines) std::cout << line << '\n';
  printgoals(all);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
