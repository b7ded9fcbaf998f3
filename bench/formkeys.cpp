// What a key costs the program as the form grows, through the binary in a
// pseudo-terminal: forms of N text fields (no formulas), each holding a
// value, a digit typed into the first field and taken back with Backspace,
// each key answered before the next; the program's CPU time (user and
// system, from /proc) over the keys, divided by their number.
//
//   formkeys [--pairs N] [--sizes 3,1000,5000] [--rounds R] [BINARY...]
//
// Several binaries (a build before a change beside this one) take turns
// size by size, round by round, so a busy moment of the machine falls on
// each alike. Prints figures and fails on none.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "termbench_proc.h"

namespace {

namespace fs = std::filesystem;
using namespace quintaro::e2e;
using std::chrono::milliseconds;

// Field i of n, five cells, in reading order over a 21 by 77 window; past
// the window's 330 places the fields lie on those of the ones before.
std::string formtext(int n) {
  std::string text = "windowsize(21,77)\n";
  for (int i = 0; i < n; ++i) {
    const int place = i % 330;
    text += "field(\"F" + std::to_string(i) + "\",str," + std::to_string(place / 15) + "," +
            std::to_string(place % 15 * 5) + ",5)\n";
    text += "value(\"F" + std::to_string(i) + "\",\"" + std::to_string(i % 1000) + "\")\n";
  }
  return text;
}

// The digit answered: output came, then a short quiet.
bool answered(ptysession& t, std::size_t before) {
  return t.waituntil([&] { return t.output().size() > before; }, milliseconds(5000)) &&
         t.waitquiet(milliseconds(3), milliseconds(5000));
}

// CPU microseconds per key of one run, or a negative number on failure.
double perkey(const std::string& binary, const fs::path& dir, int pairs) {
  launch how;
  how.program = binary;
  how.args = {"FORM.FMT"};
  how.workdir = dir;
  how.env = terminalenv();
  for (std::string& e : how.env)
    if (e.starts_with("HOME=")) e = "HOME=" + dir.string();
  how.env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
  how.env.push_back("XDG_STATE_HOME=" + (dir / "state").string());
  ptysession t(how);
  if (!t.waitquiet(milliseconds(100), milliseconds(10000))) return -1;
  const auto start = quintaro::termbench::readproc(t.pid());
  for (int i = 0; i < pairs; ++i) {
    for (const char* key : {"7", "\x7f"}) {
      const std::size_t before = t.output().size();
      t.send(key);
      if (!answered(t, before)) return -1;
    }
  }
  const auto end = quintaro::termbench::readproc(t.pid());
  t.send("\x1b");
  t.waitexit(milliseconds(5000));
  if (!start || !end) return -1;
  return (end->cpuseconds - start->cpuseconds) * 1e6 / (2.0 * pairs);
}

std::vector<int> sizesof(const std::string& list) {
  std::vector<int> sizes;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::stoi(item));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 200, rounds = 3;
  std::vector<int> sizes = {3, 1000, 5000};
  std::vector<std::string> binaries;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pairs" && i + 1 < argc) {
      pairs = std::atoi(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--sizes" && i + 1 < argc) {
      sizes = sizesof(argv[++i]);
    } else {
      binaries.push_back(fs::absolute(arg).string());
    }
  }
  if (binaries.empty()) binaries.push_back(FORMKEYS_QUINTARO);
  char pattern[] = "/tmp/formkeysXXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  std::map<std::pair<std::size_t, int>, std::vector<double>> figures;
  for (const int n : sizes) {
    const fs::path dir = root / std::to_string(n);
    fs::create_directories(dir);
    std::ofstream(dir / "FORM.FMT") << formtext(n);
    for (int r = 0; r < rounds; ++r)
      for (std::size_t b = 0; b < binaries.size(); ++b)
        figures[{b, n}].push_back(perkey(binaries[b], dir, pairs));
  }
  fs::remove_all(root);
  std::printf("CPU per key (digit or Backspace), microseconds: median of %d rounds of %d pairs\n",
              rounds, pairs);
  std::printf("%-50s", "binary");
  for (const int n : sizes) std::printf(" %10d", n);
  std::printf("  largest / smallest\n");
  for (std::size_t b = 0; b < binaries.size(); ++b) {
    std::printf("%-50s",
                binaries[b].substr(std::max<std::size_t>(binaries[b].size(), 50) - 50).c_str());
    double first = 0, last = 0;
    for (const int n : sizes) {
      std::vector<double> v = figures[{b, n}];
      std::sort(v.begin(), v.end());
      const double median = v[v.size() / 2];
      if (n == sizes.front()) first = median;
      last = median;
      std::printf(" %10.1f", median);
    }
    std::printf("  %.2f\n", first > 0 ? last / first : 0.0);
  }
  return 0;
}
