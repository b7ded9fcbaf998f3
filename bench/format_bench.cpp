// What number formats add to a repaint: a form of 50 formula fields painted
// after each change of their operand, once with each field's number as it
// comes and once through the format "#,##0.00". The formats' goal: at most
// 1.3 times the plain repaint.

#include <benchmark/benchmark.h>

#include <string>

#include "calc/fieldformats.h"
#include "calc/formulas.h"
#include "console/console.h"
#include "formdb/formdb.h"
#include "scrhnd/engine.h"
#include "scrhnd/painting.h"
#include "scrhnd/valuestore.h"
#include "support/memorybackend.h"

namespace {

using namespace quintaro;

constexpr int formulacount = 50;

// Money as a budget holds it: a rate, a sum and a share of it, per field.
formdb moneyform(bool formatted) {
  formdb db;
  db.add({rec::windowsize{20, 75}});
  db.add({rec::field{"A", fieldtype::real, 0, 0, 12}});
  db.add({rec::field{"B", fieldtype::real, 0, 20, 12}});
  for (int i = 0; i < formulacount; ++i) {
    const std::string name = "F" + std::to_string(i);
    db.add({rec::field{name, fieldtype::real, static_cast<std::int16_t>(1 + i % 19),
                       static_cast<std::int16_t>((i / 19) * 25), 23}});
    rec::formula f;
    f.name = name;
    f.text = "A * B / 12 + " + std::to_string(i) + " * 17.25";
    db.add({std::move(f)});
    if (formatted) {
      rec::format code;
      code.name = name;
      code.text = "#,##0.00";
      db.add({std::move(code)});
    }
  }
  if (compileformulas(db) || compileformats(db)) std::abort();
  db.recordvalue("A", "2350.5");
  db.recordvalue("B", "4.75");
  return db;
}

void BM_Formats50Repaint(benchmark::State& state) {
  memorybackend driver;
  console con{driver};
  formdb db = moneyform(state.range(0) != 0);
  engine e{db, con};
  openformwindow(e, "off");
  showfields(e);
  // A typed operand between repaints, as at each keystroke: every formula
  // field then has a new text to paint.
  bool other = false;
  for (auto _ : state) {
    storevalue(db, "A", (other = !other) ? "2351.5" : "2350.5");
    showfields(e);
  }
  state.SetLabel(state.range(0) != 0 ? "#,##0.00" : "unformatted");
  state.SetItemsProcessed(state.iterations() * formulacount);
}
BENCHMARK(BM_Formats50Repaint)->Arg(0)->Arg(1);

}  // namespace
