// How a key's work grows with the number of fields: a form of N input
// fields, every one holding a value, as the main loop runs it (the key, then
// the repaint), and `--check` of a large form file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/console.h"
#include "formdb/formdb.h"
#include "keyboard/keyevent.h"
#include "scrhnd/dispatch.h"
#include "scrhnd/painting.h"
#include "shell/formcheck.h"
#include "support/memorybackend.h"

namespace {

using namespace quintaro;

constexpr int formrows = 21, formcols = 77;

// Field i of n, five cells long, in reading order over the window; past the
// window's 330 places the fields lie on those of the ones before.
rec::field fieldnumber(int i) {
  const int place = i % 330;
  return {"F" + std::to_string(i), fieldtype::real, static_cast<std::int16_t>(place / 15),
          static_cast<std::int16_t>(place % 15 * 5), 5};
}

struct scaledform {
  memorybackend driver;
  console con{driver};
  formdb db;
  engine e{db, con};

  explicit scaledform(int n) {
    db.add({rec::windowsize{formrows, formcols}});
    for (int i = 0; i < n; ++i) {
      db.add({fieldnumber(i)});
      db.recordvalue("F" + std::to_string(i), std::to_string(i % 1000));
    }
    openformwindow(e, "off");
    db.setstatusmode("off");
    showfields(e);
    const rec::field first = db.fields().front();
    con.setcursor(first.row, first.col + 1);
    db.recordactfield(first.name);
  }
};

// A digit typed into the first field and taken back with Backspace, in turn.
void typing(benchmark::State& state, bool repaint) {
  scaledform f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    handlekey(f.e, keyevent::character('7'));
    if (repaint) showfields(f.e);
    handlekey(f.e, keyevent::of(keykind::bdel));
    if (repaint) showfields(f.e);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.SetLabel("per item: one key");
}

void BM_KeyAndRepaint(benchmark::State& state) {
  typing(state, true);
}
void BM_KeyAlone(benchmark::State& state) {
  typing(state, false);
}

// End on the last field walks every field again, as End anywhere does.
void ending(benchmark::State& state, bool repaint) {
  scaledform f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    handlekey(f.e, keyevent::of(keykind::end));
    if (repaint) showfields(f.e);
  }
}

void BM_EndAndRepaint(benchmark::State& state) {
  ending(state, true);
}
void BM_EndAlone(benchmark::State& state) {
  ending(state, false);
}

void BM_Repaint(benchmark::State& state) {
  scaledform f(static_cast<int>(state.range(0)));
  for (auto _ : state) showfields(f.e);
}

BENCHMARK(BM_KeyAndRepaint)->Arg(3)->Arg(21)->Arg(1000)->Arg(5000);
BENCHMARK(BM_KeyAlone)->Arg(3)->Arg(21)->Arg(1000)->Arg(5000);
BENCHMARK(BM_EndAndRepaint)->Arg(3)->Arg(21)->Arg(1000)->Arg(5000);
BENCHMARK(BM_EndAlone)->Arg(3)->Arg(21)->Arg(1000)->Arg(5000);
BENCHMARK(BM_Repaint)->Arg(3)->Arg(21)->Arg(1000)->Arg(5000);

// `--check` of a form file of N fields, each with a value record.
void BM_CheckForm(benchmark::State& state) {
  char name[] = "/tmp/formscale_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  {
    std::ofstream out(name);
    out << "windowsize(" << formrows << "," << formcols << ")\n";
    for (int i = 0; i < state.range(0); ++i) {
      const rec::field f = fieldnumber(i);
      out << "field(\"" << f.name << "\",real," << f.row << "," << f.col << "," << f.length
          << ")\nvalue(\"" << f.name << "\",\"" << i % 1000 << "\")\n";
    }
  }
  for (auto _ : state) {
    const auto failure = checkform(name);
    if (failure) state.SkipWithError(failure->c_str());
  }
  std::remove(name);
}
BENCHMARK(BM_CheckForm)->Arg(1000)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
