// A long run of random keys through the real program, as a user who never
// quits: every key worked off, resident memory flat, no process started, no
// descriptor left open, and the terminal given back at the end.
//
// 3,000 keys by default; QUINTARO_SOAK=1 sends a million, QUINTARO_SOAK=<n>
// sends n. QUINTARO_SEED repeats a run's keys; QUINTARO_SOAK_BINARY runs
// another build (a Release one, whose resident size tells more than that of
// a sanitized one).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "faultkit.h"
#include "harness.h"

namespace quintaro::e2e::faults {
namespace {

long soakkeys() {
  const long asked = countfromenv("QUINTARO_SOAK", 0);
  if (asked == 0) return 3'000;
  return asked == 1 ? 1'000'000 : asked;
}

enum class fate { workedoff, discarded, ended, stuck };

// Waits until the program has read the `length` bytes of the key just sent
// (counted from `base`, the bytes it had read before) and blocks in poll
// again, with the key carried out; reads its output meanwhile (a program
// blocked on a full terminal cannot get to its keys). A key that never
// arrives while the program sits idle was discarded on its way in (a bell
// that came late). The count of bytes read also holds what the program read
// from its minute timer, so `base` is taken anew after every key.
fate workoff(ptysession& t, long& base, std::size_t length) {
  using clock = std::chrono::steady_clock;
  const long want = base + static_cast<long>(length);
  const auto deadline = clock::now() + patience;
  std::optional<clock::time_point> idlesince;
  while (clock::now() < deadline) {
    t.pump(milliseconds(0));
    if (t.status()) return fate::ended;
    const long read = bytesread(t.pid()).value_or(0);
    const bool idle = blockedinpoll(t.pid());
    if (idle && read >= want) {
      base = read;
      t.pump(milliseconds(0));
      return fate::workedoff;
    }
    if (!idle) {
      idlesince.reset();
    } else if (!idlesince) {
      idlesince = clock::now();
    } else if (clock::now() - *idlesince > milliseconds(200)) {
      base = read;
      return fate::discarded;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return fate::stuck;
}

struct sample {
  long keys;   // worked off by this run so far
  long rsskb;  // its resident size then
};

std::string samplesof(const std::vector<sample>& samples) {
  std::string out;
  for (const sample& s : samples)
    out += "  after " + std::to_string(s.keys) + " keys: " + std::to_string(s.rsskb) + " kB\n";
  return out;
}

// Resident memory settles in the first keys (the allocator's caches, the
// terminal library's buffers; a sanitizer's allocator takes longer, and
// then wavers by a few hundred kB); after that a leak of a few bytes a key
// would show over a long run.
constexpr long flatkb = 256;
// The sanitizer keeps every new call path that allocates for its reports,
// and random keys keep finding new ones: a creep of some hundred kB over a
// hundred thousand keys. Its leak check at the end is the finer test there.
constexpr long sanitizedflatkb = 1024;

// From the first samples to the last: the middle one of each three, so that
// a single high or low reading does not count.
long residentgrowth(const std::vector<sample>& samples) {
  const auto middle = [](std::vector<long> kb) {
    std::sort(kb.begin(), kb.end());
    return kb[kb.size() / 2];
  };
  const std::size_t n = std::min<std::size_t>(3, samples.size() / 2);
  std::vector<long> first, last;
  for (std::size_t i = 0; i < n; ++i) {
    first.push_back(samples[i].rsskb);
    last.push_back(samples[samples.size() - 1 - i].rsskb);
  }
  return middle(last) - middle(first);
}
constexpr long sampleevery = 5'000;

TEST(faultssoak, RandomKeysLeaveMemoryFlatAndNothingBehind) {
  const long total = soakkeys();
  const std::uint64_t seed = seedfromenv();
  SCOPED_TRACE("QUINTARO_SEED=" + std::to_string(seed));
  std::string binary = QUINTARO_BINARY;
  if (const char* b = std::getenv("QUINTARO_SOAK_BINARY"); b != nullptr && *b != '\0') binary = b;
  const bool withsanitizer = sanitized(binary);
  const long warmup = withsanitizer ? 20'000 : 2'000;

  // One key at a time, each worked off before the next: a refused field's
  // bell discards the keys typed ahead, so most of a flood would be thrown
  // away unread.
  randomkeys keys(seed);
  long sent = 0, sentbytes = 0;
  int runs = 0, errorstops = 0, bells = 0;
  long discarded = 0;                // keys that never reached the program
  std::map<std::string, int> stops;  // by the error line
  long longest = 0, worstgrowth = 0;
  std::vector<sample> longestsamples;
  const auto started = std::chrono::steady_clock::now();
  while (sent < total) {
    workdir dir;
    dir.putform("QUINTARO.FMT");
    launch how = quintaro(dir);
    how.program = binary;
    // A run that ends by itself can be searched for leaks as well. The
    // sanitizer's quarantine of freed blocks (256 MB) would grow the
    // resident size for hundreds of thousands of keys; a small one still
    // catches a block used just after it was freed.
    for (auto& e : how.env)
      if (e.rfind("ASAN_OPTIONS=", 0) == 0) e += ":detect_leaks=1:quarantine_size_mb=1";
    ptysession t(how);
    ++runs;
    ASSERT_TRUE(t.waituntil([&] { return calculatorshown(t); }, patience)) << t.dump();
    const pid_t pid = t.pid();
    if (runs == 1 &&
        (!bytesread(pid) || !std::ifstream("/proc/" + std::to_string(pid) + "/syscall").good()))
      GTEST_SKIP() << "/proc/<pid>/io and /proc/<pid>/syscall cannot be read here: no telling "
                      "when a key has been worked off";
    long base = 0;
    ASSERT_EQ(workoff(t, base, 0), fate::workedoff) << t.dump();
    const int fdsatstart = openfds(pid);
    std::vector<sample> samples;
    long mine = 0;
    bool stopped = false;  // ended through the run-time error stop
    while (sent < total) {
      const std::string key = keys.next();
      t.send(key);
      ++sent;
      sentbytes += static_cast<long>(key.size());
      const fate f = workoff(t, base, key.size());
      if (f == fate::ended) {
        // Results stored into the memory and recalled into an operand can
        // grow it until a product leaves the range: the repaint stops with
        // error 1023, and the next key ends the stop.
        ASSERT_EQ(t.status()->shellstatus(), 1) << t.dump();
        EXPECT_NE(t.lastaltscreen().find("Press the SPACE bar"), std::string::npos)
            << t.lastaltscreen();
        EXPECT_NE(t.errors().find("Run-time error"), std::string::npos) << t.dump();
        ++stops[linesof(t.errors()).empty() ? "" : linesof(t.errors()).front()];
        stopped = true;
        break;
      }
      ASSERT_NE(f, fate::stuck) << "key " << mine + 1 << " (" << escapebytes(key)
                                << ") not worked off\n"
                                << t.dump();
      discarded += f == fate::discarded ? 1 : 0;
      ++mine;
      if (mine % sampleevery == 0) {
        if (const auto rss = statuskb(pid, "VmRSS")) samples.push_back({mine, *rss});
        EXPECT_EQ(othersinsession(pid), std::vector<pid_t>{}) << "after " << mine << " keys";
        EXPECT_EQ(statuskb(pid, "Threads"), 1) << "after " << mine << " keys";
      }
    }
    if (!stopped) {
      // Still answering: the form is up, and Esc ends it.
      if (errorstopshown(t)) {
        t.send(" ");
        stopped = true;
      } else {
        // F1, F2 or F5 may have left a window over the form (the keys, the
        // history, a plot): Esc closes it.
        for (int open = 0; open < 3 && (!calculatorshown(t) || t.contains(" Keys ")); ++open) {
          t.send("\x1b");
          t.waituntil([&] { return calculatorshown(t); }, patience);
        }
        ASSERT_TRUE(calculatorshown(t)) << t.dump();
        if (const auto rss = statuskb(pid, "VmRSS")) samples.push_back({mine, *rss});
        EXPECT_EQ(openfds(pid), fdsatstart) << "descriptors left open";
        t.send("\x1b");
      }
    }
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), stopped ? 1 : 0) << t.dump();
    EXPECT_EQ(brokenterminal(t), "") << t.dump();
    EXPECT_EQ(crashreport(t.errors()), "") << t.dump();
    EXPECT_EQ(othersinsession(pid), std::vector<pid_t>{}) << "left behind";
    errorstops += stopped ? 1 : 0;
    bells += t.bells();

    // Flat from the end of the warm-up on.
    const auto settled = std::find_if(samples.begin(), samples.end(),
                                      [&](const sample& s) { return s.keys >= warmup; });
    if (samples.end() - settled >= 2) {
      const long growth = residentgrowth(std::vector<sample>(settled, samples.end()));
      worstgrowth = std::max(worstgrowth, growth);
      EXPECT_LE(growth, withsanitizer ? sanitizedflatkb : flatkb)
          << "resident memory grew in run " << runs << '\n'
          << samplesof(samples);
    }
    if (mine >= longest) {
      longest = mine;
      longestsamples = samples;
    }
  }
  // Keys are lost only when a bell falls between a key's arrival and its
  // reading, a rare race.
  EXPECT_LE(discarded * 1000, sent) << discarded << " keys never reached the program";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
  std::cout << "[ figures  ] " << binary << (withsanitizer ? " (sanitized)" : "") << ": " << sent
            << " keys (" << sentbytes << " bytes) worked off in " << runs << " runs (" << errorstops
            << " ended by the error stop), " << discarded << " discarded on the way in, " << bells
            << " bells, " << took << " ms, " << (took > 0 ? sent * 1000 / took : 0)
            << " keys a second; resident growth after the warm-up at most " << worstgrowth
            << " kB; QUINTARO_SEED=" << seed << "\n[ figures  ] the longest run, " << longest
            << " keys:\n"
            << samplesof(longestsamples);
  for (const auto& [line, count] : stops)
    std::cout << "[ figures  ] " << count << " x " << line << '\n';
}

}  // namespace
}  // namespace quintaro::e2e::faults
