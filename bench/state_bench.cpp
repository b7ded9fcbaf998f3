// What keeping costs: one record appended to the history (the lock, the
// open, one write), and the history of 1,000 records read, as PgUp, PgDn
// and F2 read it the first time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "state/historyfile.h"

namespace quintaro {
namespace {

historyrecord typical(int n) {
  return {"2027-01-04T14:05:09Z",
          "quintaro",
          "/usr/share/quintaro/QUINTARO.FMT",
          "Mult",
          std::to_string(n),
          std::to_string(n),
          {{"FirstNo", "6"}, {"SecondNo", std::to_string(n)}, {"Memory", "24"}}};
}

class folder {
 public:
  folder() {
    char name[] = "/tmp/quintaro-bench-XXXXXX";
    path_ = mkdtemp(name);
  }
  folder(const folder&) = delete;
  folder& operator=(const folder&) = delete;
  ~folder() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void BM_HistoryAppend(benchmark::State& state) {
  folder f;
  // Large enough that no append in the run trims.
  const historyfile h(f.str(), 1000000);
  std::string why;
  int n = 0;
  for (auto _ : state)
    if (!h.append(typical(++n), why)) state.SkipWithError(why.c_str());
}
BENCHMARK(BM_HistoryAppend)->Unit(benchmark::kMicrosecond);

void BM_HistoryRead1000(benchmark::State& state) {
  folder f;
  const historyfile h(f.str(), 1000);
  std::string why;
  for (int n = 0; n < 1000; ++n) h.append(typical(n), why);
  std::vector<historyrecord> records;
  for (auto _ : state) {
    h.read(records, why);
    benchmark::DoNotOptimize(records.data());
  }
}
BENCHMARK(BM_HistoryRead1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quintaro
