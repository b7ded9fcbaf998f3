// The real program under faults and in hostile surroundings: signals at
// random moments, a terminal that goes away, no terminal, unknown or dumb
// terminals and the C locale, forms that raise run-time errors, and too
// little memory. Whatever happens, the terminal must be given back as it
// was and the program must end with its documented status.
//
// QUINTARO_SEED repeats the random moments of a failed run;
// QUINTARO_FAULT_ROUNDS sets how often each signal meets each moment.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cellscan.h"
#include "faultkit.h"
#include "harness.h"

namespace quintaro::e2e::faults {
namespace {

// --- Signals at random moments -------------------------------------------------

struct fatal {
  int sig;
  int status;
  friend void PrintTo(const fatal& f, std::ostream* out) {
    *out << "SIG" << sigabbrev_np(f.sig) << ", status " << f.status;
  }
};

std::string nameofsignal(const ::testing::TestParamInfo<fatal>& info) {
  return sigabbrev_np(info.param.sig);
}

// A moment in the program's life: the form it runs, and what leads up to
// the signal (given the session and the random source).
struct moment {
  const char* name;
  const char* form;
  bool tookterminal;  // the program has the terminal when the signal comes
  std::function<void(ptysession&, std::mt19937_64&)> lead;
};

void pause(std::mt19937_64& rng, int maxmicros) {
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxmicros)(rng)));
}

const std::vector<moment>& moments() {
  static const std::vector<moment> all = {
      // From the exec on: loading, taking the terminal, the first paint,
      // which raises error 1023 and draws the error stop.
      {"start-up", "overflow.fmt", false,
       [](ptysession&, std::mt19937_64& rng) { pause(rng, 60000); }},
      // Just after a key changes every result, or a new size makes the
      // whole screen be drawn again.
      {"repaint", "QUINTARO.FMT", true,
       [](ptysession& t, std::mt19937_64& rng) {
         ASSERT_TRUE(t.waituntil([&] { return calculatorshown(t); }, patience)) << t.dump();
         if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
           t.send("7");
         } else {
           t.resize(26, 82);
         }
         pause(rng, 4000);
       }},
      // The error stop waiting for its key.
      {"error stop", "overflow.fmt", true,
       [](ptysession& t, std::mt19937_64& rng) {
         ASSERT_TRUE(t.waituntil([&] { return errorstopshown(t); }, patience)) << t.dump();
         pause(rng, 10000);
       }},
      // While a burst of keys is read and carried out.
      {"key burst", "QUINTARO.FMT", true,
       [](ptysession& t, std::mt19937_64& rng) {
         ASSERT_TRUE(t.waituntil([&] { return calculatorshown(t); }, patience)) << t.dump();
         randomkeys keys(rng());
         t.send(keys.burst(3000));
         pause(rng, 10000);
       }},
  };
  return all;
}

class signalled : public ::testing::TestWithParam<fatal> {};

INSTANTIATE_TEST_SUITE_P(faults, signalled,
                         ::testing::Values(fatal{SIGINT, 130}, fatal{SIGTERM, 143},
                                           fatal{SIGHUP, 129}, fatal{SIGQUIT, 131}),
                         nameofsignal);

TEST_P(signalled, AtRandomMomentsRestoresTheTerminalWithItsStatus) {
  const fatal f = GetParam();
  const std::uint64_t seed = seedfromenv();
  const long rounds = countfromenv("QUINTARO_FAULT_ROUNDS", 2);
  std::mt19937_64 rng(seed);
  int injected = 0;
  for (long round = 0; round < rounds; ++round) {
    for (const moment& m : moments()) {
      const std::string label = std::string(sigabbrev_np(f.sig)) + " at " + m.name + ", round " +
                                std::to_string(round) + ", QUINTARO_SEED=" + std::to_string(seed);
      SCOPED_TRACE(label);
      workdir dir;
      dir.putform(m.form);
      ptysession t(quintaro(dir));
      m.lead(t, rng);
      if (HasFatalFailure()) return;
      t.sendsignal(f.sig);
      ++injected;
      const auto st = t.waitexit(patience);
      ASSERT_TRUE(st) << "still running after the signal\n" << t.dump();
      EXPECT_EQ(st->shellstatus(), f.status) << t.dump();
      EXPECT_EQ(brokenterminal(t), "") << t.dump();
      EXPECT_EQ(crashreport(t.errors()), "") << t.dump();
      // Ctrl-C's words are repeated once the terminal is back.
      if (f.sig == SIGINT && m.tookterminal) {
        EXPECT_NE(t.errors().find("Program interrupted"), std::string::npos) << t.dump();
      }
    }
  }
  std::cout << "[ figures  ] " << injected << " signals " << sigabbrev_np(f.sig)
            << " injected, QUINTARO_SEED=" << seed << '\n';
}

// --- The terminal going away ----------------------------------------------------

TEST(faultsterminal, GoneTerminalEndsPromptlyWithoutSpinning) {
  const std::uint64_t seed = seedfromenv();
  std::mt19937_64 rng(seed);
  struct row {
    const char* label;
    const char* form;
    std::function<bool(ptysession&)> ready;
    bool settle;  // hang up once the program is idle
  };
  const row rows[] = {
      {"idle form", "QUINTARO.FMT", [](ptysession& t) { return calculatorshown(t); }, true},
      {"error stop", "overflow.fmt", [](ptysession& t) { return errorstopshown(t); }, true},
      // Keys still on their way in and being carried out.
      {"key burst", "QUINTARO.FMT",
       [&](ptysession& t) {
         if (!calculatorshown(t)) return false;
         randomkeys keys(rng());
         t.send(keys.burst(3000));
         return true;
       },
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.label) + ", QUINTARO_SEED=" + std::to_string(seed));
    workdir dir;
    dir.putform(r.form);
    ptysession t(quintaro(dir));
    ASSERT_TRUE(t.waituntil([&] { return r.ready(t); }, patience)) << t.dump();
    if (r.settle) {
      ASSERT_TRUE(t.waitquiet(milliseconds(20), patience));
    }
    const auto before = cputimems(t.pid());
    ASSERT_TRUE(before);
    const auto gone = std::chrono::steady_clock::now();
    t.hangup();
    // Well under a second: a program that noticed at once, not one that
    // timed out waiting for a terminal that cannot answer.
    // Seen without reaping it, so the harness still gets its status.
    const auto ended = [&] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(t.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == t.pid();
    };
    while (!ended() && std::chrono::steady_clock::now() - gone < milliseconds(500))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - gone);
    ASSERT_TRUE(ended()) << "still running half a second after the terminal went away\n"
                         << t.dump();
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st);
    // The end of a vanished terminal is that of SIGHUP.
    EXPECT_EQ(st->shellstatus(), 129) << t.dump();
    EXPECT_EQ(crashreport(t.errors()), "") << t.dump();
    // A loop around a read that keeps failing would burn the whole time.
    const long spent = rusagems(t.usage()) - *before;
    EXPECT_LT(spent, 150) << "ms of processor time after the hang-up, in " << took.count() << " ms";
    std::cout << "[ figures  ] " << r.label << ": ended " << took.count()
              << " ms after the hang-up, " << spent << " ms of processor time\n";
  }
}

// --- Surroundings the program cannot or should not run in ---------------------------

struct surroundings {
  const char* label;
  std::vector<std::string> env;  // the whole environment
  bool stdinterminal = true;
  bool stdoutterminal = true;
  const char* mentions = "";  // what the one line must name
};

std::vector<std::string> envwith(std::vector<std::string> env, const std::string& extra) {
  env.push_back(extra);
  return env;
}

// The terminal's environment, with the terminal database library unable to
// load (the preloaded module comes before the sanitizer's runtime).
std::vector<std::string> withoutlibrary() {
  std::vector<std::string> env = terminalenv();
  for (std::string& e : env)
    if (e.starts_with("ASAN_OPTIONS=")) e += ":verify_asan_link_order=0";
  env.push_back(std::string("LD_PRELOAD=") + QUINTARO_NOLIBRARY);
  return env;
}

TEST(faultssurroundings, RefusesWithOneClearLineAndTouchesNothing) {
  const auto base = terminalenv("", "C.UTF-8");
  const surroundings rows[] = {
      {"standard input not a terminal", terminalenv(), false, true, "standard input"},
      {"standard output not a terminal", terminalenv(), true, false, "standard output"},
      {"unknown TERM", terminalenv("nosuchterm"), true, true, "nosuchterm"},
      {"TERM unset", base, true, true, "TERM"},
      {"TERM empty", envwith(base, "TERM="), true, true, "TERM"},
      {"dumb terminal", terminalenv("dumb"), true, true, "dumb"},
      // A name that is itself a terminal command must not reach the screen
      // raw when the reason is shown.
      {"TERM with control characters", envwith(base, "TERM=x\x1b[2J\x1b]0;owned\x07y"), true, true,
       "terminal type"},
      // The terminal library gives up on such a name as on a missing
      // database; the line says so, which is at least not garbage.
      {"very long TERM", envwith(base, "TERM=" + std::string(5000, 'v')), true, true, "terminal"},
      // Loaded when the terminal is set up, not at start.
      {"terminal library missing", withoutlibrary(), true, true, "terminal database library"},
  };
  for (const surroundings& r : rows) {
    SCOPED_TRACE(r.label);
    workdir dir;
    dir.putform("minimal.fmt");
    launch how = quintaro(dir);
    how.env = r.env;
    how.stdinterminal = r.stdinterminal;
    how.stdoutterminal = r.stdoutterminal;
    ptysession t(how);
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 2) << t.dump();
    const auto lines = linesof(t.errors());
    ASSERT_EQ(lines.size(), 1u) << t.dump();
    EXPECT_EQ(lines[0].rfind("quintaro: ", 0), 0u) << t.dump();
    EXPECT_NE(lines[0].find(r.mentions), std::string::npos) << t.dump();
    EXPECT_LE(lines[0].size(), 200u) << "not a line one can read";
    // Standard error is a terminal too, as a rule: no byte of it may be a
    // control character (a TERM holding terminal commands must not clear
    // the screen or set the title when the reason is shown).
    EXPECT_EQ(std::count_if(lines[0].begin(), lines[0].end(),
                            [](char c) { return static_cast<unsigned char>(c) < 32; }),
              0)
        << escapebytes(lines[0]);
    // Nothing reached the screen and the modes were never touched.
    EXPECT_EQ(t.output(), "") << t.dump();
    EXPECT_EQ(brokenterminal(t), "") << t.dump();
  }
}

// What a cell may show when the program cannot count on UTF-8: ASCII, and
// what the terminal's line-drawing set gives.
bool plainorlinedrawing(char32_t c) {
  if (c >= 0x20 && c < 0x7f) return true;
  if (c >= 0x2500 && c <= 0x259f) return true;  // box drawing, blocks, shades
  static constexpr char32_t decgraphics[] = {0x25c6, 0x00b0, 0x00b1, 0x00b7, 0x03c0, 0x2264, 0x2265,
                                             0x2260, 0x00a3, 0x23ba, 0x23bb, 0x23bc, 0x23bd, 0x2409,
                                             0x240c, 0x240d, 0x240a, 0x2424, 0x240b};
  return std::find(std::begin(decgraphics), std::end(decgraphics), c) != std::end(decgraphics);
}

TEST(faultssurroundings, WithoutUtf8DrawsInAsciiAndLineDrawing) {
  struct row {
    const char* label;
    const char* locale;
    bool emulatorutf8;
  };
  const row rows[] = {
      {"C locale, 8-bit terminal", "C", false},
      {"C locale, UTF-8 terminal", "C", true},
      {"POSIX locale", "POSIX", false},
      {"a locale that is not installed", "xx_YY.UTF-8", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    workdir dir;
    dir.putform("QUINTARO.FMT");
    launch how = quintaro(dir, "xterm-256color", r.locale);
    how.utf8 = r.emulatorutf8;
    how.rows = 19;  // the shipped form at the top left
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return calculatorshown(t); }, patience)) << t.dump();
    t.send("12\t3");
    ASSERT_TRUE(t.waitfortext("15", patience)) << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    // The frame in the terminal's own line drawing.
    EXPECT_EQ(t.cellat(0, 0).ch(), U'\u250C') << t.dump();
    EXPECT_EQ(t.cellat(12, 0).ch(), U'\u2502') << t.dump();
    // Not one byte for a character set the program was not told of.
    const auto high = std::count_if(t.output().begin(), t.output().end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_EQ(high, 0) << t.dump();
    EXPECT_EQ(refusedcells(t, plainorlinedrawing), "") << t.dump();
    t.send("\x1b");
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 0) << t.dump();
    EXPECT_EQ(brokenterminal(t), "") << t.dump();
  }
}

// --- Forms that raise run-time errors ---------------------------------------------

TEST(faultsrunerror, ErrorStopShowsTheNumberAndAKeyEndsIt) {
  struct row {
    const char* label;
    std::string form;   // a fixture, or the text itself when it has a line feed
    const char* shown;  // row 22 of the error stop begins so
    const char* key;
  };
  const row rows[] = {
      {"field beyond the right edge", "fieldoutside.fmt", "1001 Position outside the window", " "},
      {"field above the window", "windowsize(5,30)\nfield(\"FirstNo\",real,-1,2,10)\n",
       "1001 Position outside the window", "x"},
      {"fixed text below the window",
       "windowsize(5,30)\nfield(\"FirstNo\",real,1,2,10)\ntxtfield(6,1,5,\"Lost\")\n",
       "1001 Position outside the window", "\r"},
      {"window taller than the screen", "toobig.fmt", "1000 Window outside the screen", "\x1bOP"},
      {"window wider than the screen", "windowsize(5,78)\nfield(\"FirstNo\",real,1,2,10)\n",
       "1000 Window outside the screen", "\x1b[B"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    workdir dir;
    if (r.form.find('\n') == std::string::npos) {
      dir.putform(r.form);
    } else {
      dir.writeform(r.form);
    }
    ptysession t(quintaro(dir));
    ASSERT_TRUE(t.waituntil([&] { return errorstopshown(t); }, patience)) << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    EXPECT_TRUE(t.contains(r.shown)) << t.dump();
    // Waiting for its key, not ending by itself.
    EXPECT_FALSE(t.waitexit(milliseconds(50))) << t.dump();
    t.send(r.key);
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 1) << t.dump();
    EXPECT_EQ(brokenterminal(t), "") << t.dump();
    const std::string number(r.shown, 4);
    const auto lines = linesof(t.errors());
    ASSERT_EQ(lines.size(), 2u) << t.dump();
    EXPECT_EQ(lines[0].rfind("quintaro: Run-time error " + number + ": ", 0), 0u) << t.dump();
    EXPECT_EQ(lines[1], "quintaro: Program interrupted") << t.dump();
  }
}

// --- Too little memory -------------------------------------------------------------

// A build without sanitizers, whose address space a limit can bound
// (AddressSanitizer reserves terabytes of shadow memory): the one named in
// QUINTARO_RELEASE_BINARY, else the newer of the binary under test and the
// Release build that `make build` and `make test` make.
std::optional<std::string> unsanitizedbinary() {
  if (const char* env = std::getenv("QUINTARO_RELEASE_BINARY"); env != nullptr && *env != '\0')
    return env;
  std::optional<std::string> newest;
  fs::file_time_type newesttime{};
  for (const std::string& c :
       {std::string(QUINTARO_BINARY), std::string(QUINTARO_SOURCE_DIR) + "/build/quintaro"}) {
    if (access(c.c_str(), X_OK) != 0 || sanitized(c)) continue;
    std::error_code ec;
    const auto time = fs::last_write_time(c, ec);
    if (!ec && (!newest || time > newesttime)) {
      newest = c;
      newesttime = time;
    }
  }
  return newest;
}

// The shipped form with a memory of `blanks` trailing blanks after its 1: a
// valid number that every repaint copies, and Enter on an operand recalls
// whole into that operand.
std::string formwithhugememory(std::size_t blanks) {
  std::string form = filetext(shippedform());
  form += "value(\"Memory\",\"1" + std::string(blanks, ' ') + "\")\n";
  return form;
}

struct addressspace {
  long peak = 0;  // kB, the most the program had mapped up to the form's first paint
  long size = 0;  // kB, what it had mapped then
};

// The program's address space once the form is up, without a limit.
std::optional<addressspace> measure(const launch& how) {
  ptysession t(how);
  if (!t.waituntil([&] { return calculatorshown(t); }, patience)) return std::nullopt;
  t.waitquiet(milliseconds(30), patience);
  const auto peak = statuskb(t.pid(), "VmPeak");
  const auto size = statuskb(t.pid(), "VmSize");
  t.send("\x1b");
  t.waitexit(patience);
  if (!peak || !size) return std::nullopt;
  return addressspace{*peak, *size};
}

TEST(faultsmemory, ExhaustedMemoryGivesTheErrorStop) {
  const auto binary = unsanitizedbinary();
  if (!binary)
    GTEST_SKIP() << "no build without sanitizers; build one, e.g. `make build`, or name it in "
                    "QUINTARO_RELEASE_BINARY";
  constexpr std::size_t blanks = 1'500'000;
  workdir dir;
  dir.writeform(formwithhugememory(blanks));
  launch how = quintaro(dir);
  how.program = *binary;
  const auto need = measure(how);
  ASSERT_TRUE(need) << "the form with a huge memory did not come up without a limit";
  // Loading took the most so far; the two recalls of the memory into the
  // operands want two more copies of it. A limit between the two lets the
  // program start and leaves it without memory in mid-run.
  const long startpeak = need->peak * 1024;
  const long runneed = need->size * 1024 + 2 * static_cast<long>(blanks);
  if (runneed - startpeak < 512 * 1024)
    GTEST_SKIP() << "here the start needs nearly what the run does (" << startpeak << " and "
                 << runneed << " bytes): no limit lets it start and then run out";
  how.addresslimit = static_cast<rlim_t>((startpeak + runneed) / 2);

  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return calculatorshown(t); }, patience))
      << "did not start under a limit of " << *how.addresslimit << " bytes\n"
      << t.dump();
  // Enter recalls the memory into FirstNo, Tab goes on to SecondNo, Enter
  // again; back on FirstNo a digit typed over the recalled text makes the
  // edited copies of it. (A repaint copies no text: the memory freed after
  // loading may take one recall without the address space growing.)
  for (const char* key : {"\r", "\t", "\r", "\x1b[Z", "7"}) {
    t.send(key);
    t.pump(milliseconds(500));  // the answer begins
    t.waitquiet(milliseconds(30), patience);
    if (errorstopshown(t) || t.status()) break;
  }
  ASSERT_TRUE(t.waituntil([&] { return errorstopshown(t); }, patience))
      << "no error stop under a limit of " << *how.addresslimit << " bytes\n"
      << t.dump();
  // On the bottom line of the form, which stands centred.
  const auto message = t.find("1203 Out of memory");
  ASSERT_TRUE(message) << t.dump();
  EXPECT_EQ(t.cellat(message->row - 1, message->col).ch(), U' ') << "the form is gone";
  t.send(" ");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 1) << t.dump();
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
  EXPECT_NE(t.errors().find("Run-time error 1203: Out of memory"), std::string::npos) << t.dump();
  std::cout << "[ figures  ] " << *binary << ": start peak " << startpeak << " bytes, run need "
            << runneed << ", limit " << *how.addresslimit << '\n';
}

// How a run under a tight limit ended, when it ended well; else why not.
struct underlimit {
  bool clean = false;
  std::string what;
};

// The dynamic loader itself dies of a segmentation fault when its thread
// storage finds no room, before the program's first instruction: then the
// same limit kills a run that only prints the version and touches nothing.
bool loaderdiesunder(launch how) {
  how.args = {"--version"};
  ptysession t(how);
  const auto st = t.waitexit(patience);
  return st && st->shellstatus() == 128 + SIGSEGV && t.output().empty();
}

underlimit rununder(launch how, rlim_t limit) {
  how.addresslimit = limit;
  ptysession t(how);
  t.waituntil([&] { return calculatorshown(t) || errorstopshown(t); }, patience);
  const bool form = calculatorshown(t);
  const bool stop = errorstopshown(t);
  if (form || stop) {
    t.waitquiet(milliseconds(20), patience);
    t.send(form ? "\x1b" : " ");
  }
  const auto st = t.waitexit(patience);
  if (!st) return {false, "still running\n" + t.dump()};
  const std::string broken = brokenterminal(t);
  const std::string crash = crashreport(t.errors());
  const auto lines = linesof(t.errors());
  const int status = st->shellstatus();
  // The terminal library ran out of memory and said so in its own words
  // before the program's line.
  if (status == 2 && lines.size() == 2 &&
      lines[1] == "quintaro: the terminal library could not set up the terminal" &&
      broken.empty() && t.output().empty())
    return {true, "refused by the terminal library"};
  if (status == 128 + SIGSEGV && broken.empty() && t.output().empty() && loaderdiesunder(how))
    return {true, "no room for the loader"};
  if (!broken.empty() || !crash.empty())
    return {false, "status " + std::to_string(status) + ", " + broken + crash + "\n" + t.dump()};
  // The dynamic loader could not map a library or set up the first
  // thread's storage: the program never ran.
  if (status == 127 &&
      (t.errors().find("error while loading shared libraries") != std::string::npos ||
       t.errors().find("cannot allocate TLS data structures") != std::string::npos))
    return {true, "no room for the libraries"};
  if (status == 2 && lines.size() == 1 && lines[0].rfind("quintaro: ", 0) == 0 &&
      t.output().empty())
    return {true, "refused: " + lines[0]};
  if (form && status == 0) return {true, "ran"};
  if (stop && status == 1 && t.lastaltscreen().find("1203") != std::string::npos)
    return {true, "error stop 1203"};
  return {false, "status " + std::to_string(status) + "\n" + t.dump()};
}

// Every limit from what a run needs down to what does not even load the
// libraries: each ends in one of the clean ways, never in a crash.
TEST(faultsmemory, TightLimitsEndCleanly) {
  const auto binary = unsanitizedbinary();
  if (!binary)
    GTEST_SKIP() << "no build without sanitizers; build one, e.g. `make build`, or name it in "
                    "QUINTARO_RELEASE_BINARY";
  struct row {
    const char* label;
    std::string form;
  };
  const row rows[] = {
      {"shipped form", ""},
      {"form with a 1.5 MB memory", formwithhugememory(1'500'000)},
  };
  const long steps = countfromenv("QUINTARO_MEMORY_STEPS", 12);
  int tried = 0;
  for (const row& r : rows) {
    workdir dir;
    if (r.form.empty()) {
      dir.putform("QUINTARO.FMT");
    } else {
      dir.writeform(r.form);
    }
    launch how = quintaro(dir);
    how.program = *binary;
    const auto need = measure(how);
    ASSERT_TRUE(need) << r.label;
    // From a little above the peak down to half of the bare start's size,
    // where not even the libraries fit.
    const long top = need->peak * 1024 + 256 * 1024;
    const long bottom = 4L << 20;
    std::vector<std::string> outcomes;
    for (long i = 0; i < steps; ++i) {
      const auto limit = static_cast<rlim_t>(top - (top - bottom) * i / (steps - 1));
      const underlimit u = rununder(how, limit);
      ++tried;
      EXPECT_TRUE(u.clean) << r.label << ", limit " << limit << " bytes: " << u.what;
      outcomes.push_back(std::to_string(limit) + ": " + u.what.substr(0, 80));
    }
    std::cout << "[ figures  ] " << r.label << ":\n";
    for (const auto& o : outcomes) std::cout << "    " << o << '\n';
  }
  std::cout << "[ figures  ] " << tried << " limits tried with " << *binary << '\n';
}

}  // namespace
}  // namespace quintaro::e2e::faults
