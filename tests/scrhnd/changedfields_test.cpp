// The repaint writes only the fields due (scrhnd/changedfields.h): on forms
// with calculator fields, the clock and formulas, every whole pass must leave
// the screen that writing every field gives.
#include "scrhnd/changedfields.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "calc/formulas.h"
#include "keyboard/keyevent.h"
#include "scrhnd/dispatch.h"
#include "scrhnd/formrig.h"
#include "scrhnd/painting.h"

namespace quintaro {
namespace {

using testing::formrig;

std::unique_ptr<formrig> calculatorform(bool withformulas) {
  auto r = std::make_unique<formrig>();
  r->openwith(10, 70,
              {{"FirstNo", fieldtype::real, 0, 0, 10},
               {"SecondNo", fieldtype::real, 0, 12, 10},
               {"Memory", fieldtype::real, 0, 24, 10},
               {"Sum", fieldtype::real, 1, 0, 12},
               {"Quo", fieldtype::real, 1, 14, 12},
               {"Pi", fieldtype::real, 1, 28, 12},
               {"time", fieldtype::str, 2, 0, 6},
               {"date", fieldtype::str, 2, 8, 6},
               {"Note", fieldtype::str, 3, 0, 8},
               {"Twice", fieldtype::real, 4, 0, 12},
               {"Late", fieldtype::real, 4, 14, 12},
               {"Note", fieldtype::str, 5, 0, 8},
               // Sharing cells with the fields named Note.
               {"Over", fieldtype::str, 3, 4, 8},
               {"Quo", fieldtype::real, 5, 4, 8}});
  r->text(6, 0, 5, "Hello");
  if (withformulas) {
    for (const auto& [name, text] :
         {std::pair{"Twice", "FirstNo * 2 + Memory"}, std::pair{"Late", "Twice - Sum + Note"}}) {
      rec::formula f;
      f.name = name;
      f.text = text;
      r->db.add({f});
    }
    EXPECT_FALSE(compileformulas(r->db));
  }
  return r;
}

// Random texts for the operands, the memory and a plain field (named by two
// fields), clock changes and looks marked changed; after each, a pass of the
// engine that keeps its changes and one of a fresh engine on the same form.
TEST(ChangedFields, EveryWholePassShowsWhatWritingEveryFieldShows) {
  std::mt19937 rng(32);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* names[] = {"FirstNo", "SecondNo", "Memory", "Note", "Sum", "Over"};
  for (const bool withformulas : {false, true}) {
    SCOPED_TRACE(withformulas ? "with formulas" : "without formulas");
    auto kept = calculatorform(withformulas), fresh = calculatorform(withformulas);
    for (int step = 0; step < 400; ++step) {
      const int action = pick(0, 5);
      const std::string name = names[pick(0, 5)];
      const std::string text = pick(0, 4) == 0 ? "x" : std::to_string(pick(-99, 999));
      const int minute = pick(0, 59);
      const int mark = pick(0, 13);
      for (formrig* r : {kept.get(), fresh.get()}) {
        if (action <= 1) r->db.recordvalue(name, text);
        if (action == 2) r->db.removevalues(name);
        if (action == 3) r->mb.setclock({2026, 12, 25, 14, minute, 0, 0});
        if (action == 4) r->e.changes.mark(static_cast<std::size_t>(mark));
      }
      showfields(kept->e);
      engine once{fresh->db, fresh->con};
      showfields(once);
      for (int row = 0; row < 9; ++row)
        ASSERT_EQ(kept->cells(row, 0, 70), fresh->cells(row, 0, 70))
            << "step " << step << " row " << row;
    }
  }
}

// Random keys through the key dispatcher on a form whose fields lie on each
// other (three deep, as on a form of more fields than the window has
// places) and beside each other: after every key, the pass of an engine
// that keeps its changes and a pass that writes every field, each on a
// rig of its own that got the same keys.
TEST(ChangedFields, KeysOnStackedFieldsShowWhatWritingEveryFieldShows) {
  std::mt19937 rng(9);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const keyevent keys[] = {
      keyevent::of(keykind::tab),  keyevent::of(keykind::btab), keyevent::of(keykind::del),
      keyevent::of(keykind::bdel), keyevent::of(keykind::left), keyevent::of(keykind::right),
      keyevent::of(keykind::ins),  keyevent::of(keykind::home), keyevent::of(keykind::end),
      keyevent::of(keykind::cr),   keyevent::of(keykind::up),   keyevent::of(keykind::down)};
  formrig kept, full;
  for (formrig* r : {&kept, &full}) {
    r->size(4, 30);
    for (int i = 0; i < 9; ++i)
      r->field("F" + std::to_string(i), fieldtype::str, (i % 3) / 2, (i % 3) * 5 - (i % 3) / 2 * 10,
               i % 3 == 2 ? 7 : 5);
    for (int i = 0; i < 9; i += 2) r->db.recordvalue("F" + std::to_string(i), std::to_string(i));
    r->openform(4, 30);
    r->db.setstatusmode("off");
    showfields(r->e);
    r->standon("F0", 0, 0);
  }
  for (int step = 0; step < 3000; ++step) {
    const keyevent k = pick(0, 2) == 0
                           ? keys[pick(0, 11)]
                           : keyevent::character(static_cast<std::uint8_t>('0' + pick(0, 9)));
    for (formrig* r : {&kept, &full}) {
      handlekey(r->e, k);
      if (r == &full) r->e.changes.markall();
      showfields(r->e);
    }
    for (int row = 0; row < 3; ++row)
      ASSERT_EQ(kept.cells(row, 0, 30), full.cells(row, 0, 30))
          << "step " << step << " row " << row;
  }
}

// What is due after a change, on the calculator's form without formulas.
TEST(ChangedFields, ATextChangeMakesDueOnlyTheFieldsThatShowIt) {
  auto r = calculatorform(false);
  showfields(r->e);
  const clockface now = readclock(r->con);
  using due = std::vector<std::uint32_t>;
  EXPECT_EQ(r->e.changes.due(r->db, r->con, now), due{}) << "nothing changed";
  struct row {
    const char* name;
    due fields;
  };
  // A field sharing cells with one due is due with it.
  for (const row& c :
       {row{"Note", {8, 11, 12, 13}}, row{"FirstNo", {0, 3, 4, 11, 13}}, row{"Memory", {2}},
        row{"Sum", {3}}, row{"Over", {8, 12}}, row{"Other", {}}}) {
    r->db.recordvalue(c.name, "5");
    EXPECT_EQ(r->e.changes.due(r->db, r->con, now), c.fields) << c.name;
    r->e.changes.allwritten();
  }
  r->mb.setclock({2026, 12, 25, 14, 31, 0, 0});
  EXPECT_EQ(r->e.changes.due(r->db, r->con, readclock(r->con)), (due{6, 7})) << "the minute";
  r->e.changes.allwritten();
  r->e.changes.markall();
  EXPECT_EQ(r->e.changes.due(r->db, r->con, readclock(r->con)).size(), 14u) << "markall";
}

}  // namespace
}  // namespace quintaro
