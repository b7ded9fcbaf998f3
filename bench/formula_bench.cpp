// What formula fields add to a repaint: a form of 50 formulas, each computed
// once in order and then turned into the text its field shows, as every
// repaint does.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calcvalue.h"
#include "calc/formulas.h"
#include "formdb/formdb.h"

namespace {

using namespace quintaro;

constexpr int formulacount = 50;

// Ten of each: sums and products, a loan payment, a hypotenuse, an angle in
// degrees, and a formula on the one before it; % stands for that one.
constexpr std::array<std::string_view, 5> kinds = {
    "A * B + A / 3 - 1",        "A * B / 1200 / (1 - (1 + B / 1200) ^ -(A * 12))",
    "sqrt(A ^ 2 + B ^ 2)",      "deg(atan(A / B)) + 90",
    "% * 1.5 - ln(A) + Memory",
};

std::string nameof(int i) {
  return "F" + std::to_string(i);
}

formdb formulaform() {
  formdb db;
  db.add({rec::field{"A", fieldtype::real, 0, 0, 23}});
  db.add({rec::field{"B", fieldtype::real, 1, 0, 23}});
  for (int i = 0; i < formulacount; ++i) {
    db.add({rec::field{nameof(i), fieldtype::real, 2, 0, 23}});
    rec::formula f;
    f.name = nameof(i);
    f.text = std::string(kinds[static_cast<std::size_t>(i) % kinds.size()]);
    if (const auto at = f.text.find('%'); at != std::string::npos)
      f.text.replace(at, 1, nameof(i - 1));
    db.add({std::move(f)});
  }
  if (compileformulas(db)) std::abort();
  db.recordvalue("A", "6");
  db.recordvalue("B", "4.5");
  db.recordvalue("Memory", "24");
  return db;
}

// The repaint's share: the evaluation and the 50 texts.
void BM_Formulas50Repaint(benchmark::State& state) {
  formdb db = formulaform();
  std::vector<std::string> names;
  for (int i = 0; i < formulacount; ++i) names.push_back(nameof(i));
  const clockface now;
  for (auto _ : state) {
    evaluateformulas(db);
    for (const std::string& name : names) benchmark::DoNotOptimize(calcvalue(db, now, name));
  }
  state.SetItemsProcessed(state.iterations() * formulacount);
}
BENCHMARK(BM_Formulas50Repaint);

// The evaluation alone.
void BM_Formulas50Evaluate(benchmark::State& state) {
  formdb db = formulaform();
  for (auto _ : state) {
    evaluateformulas(db);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * formulacount);
}
BENCHMARK(BM_Formulas50Evaluate);

}  // namespace
