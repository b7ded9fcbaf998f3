// Whether two builds send the terminal the same bytes: both run the same
// form in a pseudo-terminal and get the same random keys (digits, edits,
// moves, Enter; never a key that ends the program), each key answered and
// quiet before the next; then their outputs are compared byte by byte.
// A change that must send no other byte (the repaint's, for one) is checked
// with the build before it:
//
//   samebytes BEFORE AFTER [--keys N] [--seed S] FORM...
//
// A run whose clock fields changed their minute meanwhile is run again.
// Prints what it compared; exits 1 when the outputs differ.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "faultkit.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using namespace quintaro::e2e;
using std::chrono::milliseconds;

std::string run(const std::string& binary, const fs::path& form, const fs::path& root,
                std::uint64_t seed, int keys) {
  // A home of its own for every run: nothing kept by one reaches the next.
  static int runs = 0;
  const fs::path home = root / std::to_string(++runs);
  fs::create_directories(home);
  launch how;
  how.program = binary;
  how.args = {form.filename().string()};
  how.workdir = form.parent_path();
  how.env = terminalenv();
  for (std::string& e : how.env)
    if (e.starts_with("HOME=")) e = "HOME=" + home.string();
  how.env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  how.env.push_back("XDG_STATE_HOME=" + (home / "state").string());
  ptysession t(how);
  t.waitquiet(milliseconds(150), milliseconds(10000));
  quintaro::e2e::faults::randomkeys random(seed);
  for (int i = 0; i < keys; ++i) {
    // The answer begins (a key may have none), then ends.
    const std::size_t before = t.output().size();
    t.send(random.next());
    t.waituntil([&] { return t.output().size() > before; }, milliseconds(40));
    t.waitquiet(milliseconds(15), milliseconds(5000));
  }
  return t.output();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int keys = 300;
  std::uint64_t seed = 32;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--keys" && i + 1 < args.size())
      keys = std::atoi(args[++i].c_str());
    else if (args[i] == "--seed" && i + 1 < args.size())
      seed = std::strtoull(args[++i].c_str(), nullptr, 10);
    else
      rest.push_back(args[i]);
  }
  if (rest.size() < 3) {
    std::fprintf(stderr, "usage: samebytes BEFORE AFTER [--keys N] [--seed S] FORM...\n");
    return 2;
  }
  char pattern[] = "/tmp/samebytesXXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const fs::path home = pattern;
  int differ = 0;
  for (std::size_t f = 2; f < rest.size(); ++f) {
    const fs::path form = fs::absolute(rest[f]);
    for (int attempt = 0;; ++attempt) {
      const auto minute = [] {
        return std::chrono::duration_cast<std::chrono::minutes>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      };
      const auto began = minute();
      const std::string before = run(fs::absolute(rest[0]), form, home, seed + f, keys);
      const std::string after = run(fs::absolute(rest[1]), form, home, seed + f, keys);
      if (minute() != began && attempt < 3) continue;  // the clock fields may differ
      std::size_t at = 0;
      while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
      const bool same = before == after;
      std::printf("%-40s %d keys: %zu bytes before, %zu after: %s", form.filename().c_str(), keys,
                  before.size(), after.size(), same ? "the same\n" : "DIFFER");
      if (!same) {
        std::printf(" from byte %zu\n", at);
        const auto around = [at](const std::string& out) {
          std::string shown;
          for (std::size_t i = at > 80 ? at - 80 : 0; i < std::min(out.size(), at + 120); ++i) {
            const auto c = static_cast<unsigned char>(out[i]);
            if (i == at) shown += "[HERE]";
            if (c < 0x20 || c == 0x7f) {
              char hex[8];
              std::snprintf(hex, sizeof hex, "\\x%02x", c);
              shown += hex;
            } else {
              shown += static_cast<char>(c);
            }
          }
          return shown;
        };
        std::printf("  before: %s\n  after:  %s\n", around(before).c_str(), around(after).c_str());
        ++differ;
      }
      break;
    }
  }
  fs::remove_all(home);
  return differ == 0 ? 0 : 1;
}
