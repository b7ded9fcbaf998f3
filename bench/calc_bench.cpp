// The cost of painting the calculator: every field's text computed once, as
// each repaint of the form does.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "calc/calcvalue.h"
#include "console/clock.h"
#include "console/console.h"
#include "formdb/formdb.h"
#include "scrhnd/painting.h"
#include "support/memorybackend.h"

namespace {

using namespace quintaro;

// The size is spelled out, so a surplus name fails to compile, but a missing one leaves an empty
// name that is still looked up and counted.
constexpr std::array<std::string_view, 21> calculatorfields = {
    "FirstNo", "SecondNo", "Memory", "Mult", "Sum",  "Dif",  "Quo",  "QuR",  "XtoY", "YtoX", "YrtX",
    "Pi",      "EtoX",     "LnX",    "LogX", "SinX", "CosX", "TanX", "AcTX", "date", "time"};

struct operands {
  std::string_view first, second;
};

constexpr std::array<operands, 5> typical = {{
    {"6", "4"},
    {"-8", "3"},
    {"3.1415926536", "2.5"},
    {"45", "0.001"},
    {"123456.789", "-17"},
}};

// The terminal's clock: a real reading of the system clock.
class systemclockbackend : public memorybackend {
 public:
  clockreading now() override { return readsystemclock(); }
};

// Takes the driver by reference so that an overridden now() stays in effect. The operands and
// memory are recorded before the loop, so their cost isn't timed.
void fullform(benchmark::State& state, memorybackend& driver) {
  const operands& ops = typical[static_cast<std::size_t>(state.range(0))];
  console con{driver};
  formdb db;
  db.recordvalue("FirstNo", std::string(ops.first));
  db.recordvalue("SecondNo", std::string(ops.second));
  db.recordvalue("Memory", "24");
  for (auto _ : state) {
    // Read once per pass and inside the timing, so every field of one repaint gets the same clock
    // reading.
    const clockface now = readclock(con);
    for (std::string_view name : calculatorfields)
      benchmark::DoNotOptimize(calcvalue(db, now, name));
  }
  state.SetLabel(std::string(ops.first) + ", " + std::string(ops.second));
  // One item is one field's text, so each pass counts 21 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(calculatorfields.size()));
}

void BM_CalcFullForm(benchmark::State& state) {
  memorybackend driver;
  fullform(state, driver);
}
// DenseRange includes its upper end: size() - 1 is 4, which runs pairs 0 to 4.
BENCHMARK(BM_CalcFullForm)->DenseRange(0, typical.size() - 1);

void BM_CalcFullFormSystemClock(benchmark::State& state) {
  systemclockbackend driver;
  fullform(state, driver);
}
// Only the pair "6", "4", to be set against BM_CalcFullForm/0, which differs just in the driver.
BENCHMARK(BM_CalcFullFormSystemClock)->Arg(0);

}  // namespace
