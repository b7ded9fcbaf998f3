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

// The same with the words form authors reach for: money in cents with a
// choice for a zero rate, comparisons, min and max, mod and floor.
constexpr std::array<std::string_view, 5> choices = {
    "round(A * B + A / 3 - 1, 2)",
    "round(if(B = 0, A / 72, A * B / 1200 / (1 - (1 + B / 1200) ^ -(A * 12))), 2)",
    "if(A > B, sqrt(A ^ 2 - B ^ 2), 0) + (A >= 6)",
    "max(min(A, B), mod(A * 7, B), floor(B)) + ceil(A / 4)",
    "if(% < 0, 0, round(% * 1.5 - ln(A) + Memory, -1))",
};

std::string nameof(int i) {
  return "F" + std::to_string(i);
}

formdb formulaform(const std::array<std::string_view, 5>& formulas = kinds) {
  formdb db;
  db.add({rec::field{"A", fieldtype::real, 0, 0, 23}});
  db.add({rec::field{"B", fieldtype::real, 1, 0, 23}});
  for (int i = 0; i < formulacount; ++i) {
    db.add({rec::field{nameof(i), fieldtype::real, 2, 0, 23}});
    rec::formula f;
    f.name = nameof(i);
    f.text = std::string(formulas[static_cast<std::size_t>(i) % formulas.size()]);
    for (auto at = f.text.find('%'); at != std::string::npos; at = f.text.find('%'))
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
void repaints(benchmark::State& state, formdb db) {
  std::vector<std::string> names;
  for (int i = 0; i < formulacount; ++i) names.push_back(nameof(i));
  const clockface now;
  for (auto _ : state) {
    evaluateformulas(db);
    for (const std::string& name : names) benchmark::DoNotOptimize(calcvalue(db, now, name));
  }
  state.SetItemsProcessed(state.iterations() * formulacount);
}

void BM_Formulas50Repaint(benchmark::State& state) {
  repaints(state, formulaform());
}
BENCHMARK(BM_Formulas50Repaint);

void BM_Formulas50RepaintChoices(benchmark::State& state) {
  repaints(state, formulaform(choices));
}
BENCHMARK(BM_Formulas50RepaintChoices);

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
