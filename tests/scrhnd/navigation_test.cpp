/*
 * Checks how the active field and the cursor move over a form. The searches (fieldabove,
 * fieldbelow, fieldleft, fieldright) run on a bare form database and turn a cell into the start of
 * a field; the moves run on a form in the memory console, where they also change the active field,
 * set the cursor and ring the bell on an invalid text. Sideways moves start from the active field,
 * Tab and Shift-Tab from the cell passed in, and both tabs follow the stored order of fields.
 * Random forms then compare the moves with slow stepwise versions of the same rules.
 */
#include "scrhnd/navigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "console/printers.h"
#include "formdb/records.h"
#include "scrhnd/dispatch.h"
#include "scrhnd/formrig.h"
#include "scrhnd/mouse.h"
#include "scrhnd/valuestore.h"

namespace quintaro {
namespace {

using testing::formrig;

struct place {
  const char* name;
  int row, col, length;
};

// Fields are stored in the order listed, which matters because ties go to the field stored first.
// The casts are needed since the record holds 16-bit numbers and braces refuse a narrowing int.
formdb formwith(std::initializer_list<place> places) {
  formdb db;
  for (const auto& p : places)
    db.add({rec::field{p.name, fieldtype::str, static_cast<std::int16_t>(p.row),
                       static_cast<std::int16_t>(p.col), static_cast<std::int16_t>(p.length)}});
  return db;
}

// Start candidates lie so far off the form that a qualifying field of these tests beats them.
// Getting one back therefore means that nothing was found. Their length of 1 enters the distance
// like a field's.
constexpr candidate fromabove{-100, -100, 1};
constexpr candidate frombelow{100, 100, 1};
constexpr windowpos offscreen{-100, -100};

// The distance is three times the row difference plus the column gap, which is 0 from the field's
// first column to the one just behind its end. So (6, 30) seen from (5, 10) gives 3 + 20 = 23, and
// the start candidate above gives 3 * 105 + (10 - -99) = 424.
TEST(FieldDistance, ARowWeighsThreeColumns) {
  struct {
    const char* label;
    int a, b, r, c, n, distance;
  } const cases[] = {
      {"right of the reference", 5, 10, 6, 30, 5, 23},
      {"covering the reference column", 5, 10, 7, 8, 10, 6},
      {"ending left of the reference", 5, 20, 5, 2, 5, 13},
      {"reference just behind the end", 5, 15, 6, 10, 5, 3},
      {"reference two behind the end", 5, 16, 6, 10, 5, 4},
      {"above", 5, 10, 2, 10, 1, 9},
      {"start candidate below", 5, 10, 100, 100, 1, 375},
      {"start candidate above", 5, 10, -100, -100, 1, 424},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fielddistance(c.a, c.b, c.r, c.c, c.n), c.distance) << c.label;
}

TEST(FieldSearch, DownPicksTheNearestByDistanceNotByRow) {
  const formdb db = formwith({{"A", 6, 30, 5}, {"B", 7, 8, 10}});
  // A is one row down but 20 columns off, 3 + 20 = 23; B is two rows down and covers column 10, so
  // it costs 6.
  EXPECT_EQ(fieldbelow(db, 5, 10, frombelow), (windowpos{7, 8}));
}

TEST(FieldSearch, TheCellJustBehindAFieldCountsAsInside) {
  // Q (gap 1) comes first; P ends at column 14, so the reference 15 lies in
  // its span and P is strictly nearer.
  const formdb db = formwith({{"Q", 6, 16, 3}, {"P", 6, 10, 5}});
  // P costs 3 + 0 and Q costs 3 + 1. Were the span to end at column 14, both would cost 4 and Q,
  // stored first, would win.
  EXPECT_EQ(fieldbelow(db, 5, 15, frombelow), (windowpos{6, 10}));
  EXPECT_EQ(fieldabove(db, 7, 15, fromabove), (windowpos{6, 10}));
}

TEST(FieldSearch, TiesGoToTheFieldStoredFirst) {
  // Both at distance 10 from (5, 10), on either side.
  EXPECT_EQ(fieldbelow(formwith({{"X", 7, 14, 2}, {"Y", 7, 4, 2}}), 5, 10, frombelow),
            (windowpos{7, 14}));
  // The same two fields stored the other way round give the other answer: X costs 6 + (14 - 10), Y
  // costs 6 + (10 - 6).
  EXPECT_EQ(fieldbelow(formwith({{"Y", 7, 4, 2}, {"X", 7, 14, 2}}), 5, 10, frombelow),
            (windowpos{7, 4}));
  EXPECT_EQ(fieldabove(formwith({{"Y", 3, 4, 2}, {"X", 3, 14, 2}}), 5, 10, fromabove),
            (windowpos{3, 4}));
}

TEST(FieldSearch, TheNearestWinsWhereverItIsStored) {
  const formdb db =
      formwith({{"far", 9, 40, 3}, {"mid", 8, 20, 3}, {"near", 6, 12, 3}, {"nearish", 7, 10, 2}});
  // From (5, 10) near costs 3 + 2 = 5 and nearish 6 + 0 = 6, so a closer column can lose to a
  // closer row. The other two are much farther off.
  EXPECT_EQ(fieldbelow(db, 5, 10, frombelow), (windowpos{6, 12}));
  EXPECT_EQ(fieldabove(db, 10, 40, fromabove), (windowpos{9, 40}));
}

TEST(FieldSearch, NoQualifyingFieldGivesTheStartCandidateBack) {
  // Fields on the reference row never qualify for up and down.
  const formdb db = formwith({{"top", 2, 10, 5}, {"same", 4, 30, 5}, {"low", 6, 10, 5}});
  EXPECT_EQ(fieldabove(db, 2, 10, fromabove), (windowpos{-100, -100}));
  EXPECT_EQ(fieldbelow(db, 6, 10, frombelow), (windowpos{100, 100}));
  EXPECT_EQ(fieldbelow(db, 4, 30, frombelow), (windowpos{6, 10}));
  EXPECT_EQ(fieldbelow(formdb{}, 4, 30, frombelow), (windowpos{100, 100}));
}

TEST(FieldSearch, RightPrefersTheSameRow) {
  const formdb db = formwith({{"self", 5, 10, 5}, {"far", 5, 60, 5}, {"below", 6, 12, 5}});
  // The row difference is compared before the column: below starts just 2 columns to the right but
  // one row down, so far wins at 50 columns. The field at column 10 itself does not qualify.
  EXPECT_EQ(fieldright(db, 5, 10, offscreen), (windowpos{5, 60}));
}

TEST(FieldSearch, LeftTakesTheRightmostOnTheNearestRow) {
  const formdb db = formwith({{"a", 5, 2, 3}, {"b", 5, 8, 3}, {"self", 5, 20, 5}});
  EXPECT_EQ(fieldleft(db, 5, 20, offscreen), (windowpos{5, 8}));
}

TEST(FieldSearch, SidewaysFromTheOuterColumnFindsNothing) {
  const formdb db = formwith({{"self", 5, 2, 3}, {"up", 1, 2, 5}, {"down", 9, 40, 5}});
  // The column test is strict and looks at where a field starts: up starts at column 2, which is
  // not left of 2, and down starts at 40, which is not right of 40.
  EXPECT_EQ(fieldleft(db, 5, 2, offscreen), offscreen) << "a field at column b does not qualify";
  EXPECT_EQ(fieldright(db, 5, 40, offscreen), offscreen);
  EXPECT_EQ(fieldright(db, 5, 2, offscreen), (windowpos{9, 40})) << "any row qualifies";
}

// A form in the memory console, the whole screen in its frame: fields in
// reading order unless a test adds others.
class Navigation : public ::testing::Test, protected formrig {
 protected:
  Navigation() { openform(22, 77); }

  void add(const char* name, int row, int col, int length, fieldtype type = fieldtype::str) {
    field(name, type, row, col, length);
  }
  std::string active() const { return std::string(db.activefield().value_or("")); }

  // A move that must be taken: the field it makes active and where the
  // cursor lands.
  void moved(bool taken, const char* to, windowpos at) {
    // The move has already run when this body starts, because it is the argument for taken;
    // active() and the cursor therefore show its result.
    EXPECT_TRUE(taken) << "to " << to;
    EXPECT_EQ(active(), to);
    EXPECT_EQ(con.getcursor(), at) << "to " << to;
  }

  // One Tab or Shift-Tab: from the cursor's cell, the field it makes active
  // and where the cursor lands.
  struct step {
    windowpos from;
    const char* to;
    windowpos at;
  };
  // Each step sets the cursor afresh but not the active field, which carries over from the step
  // before. A test has to call standon first and list its steps in an order that fits.
  void walk(bool (*move)(engine&, int, int), std::initializer_list<step> steps) {
    for (const step& s : steps) {
      con.setcursor(s.from.row, s.from.col);
      EXPECT_TRUE(move(e, s.from.row, s.from.col)) << "from " << s.from.row << "," << s.from.col;
      EXPECT_EQ(active(), s.to) << "from " << s.from.row << "," << s.from.col;
      EXPECT_EQ(con.getcursor(), s.at) << "from " << s.from.row << "," << s.from.col;
    }
  }
};

TEST_F(Navigation, RightAndLeftMoveFromTheActiveFieldsStart) {
  add("a", 5, 10, 5);
  add("b", 5, 60, 5);
  add("c", 6, 12, 5);
  add("d", 6, 50, 5);
  // The cursor's own row would pick d; the active field's row picks b.
  standon("a", 6, 40);
  moved(goright(e), "b", {5, 60});
  // The way back starts at b, column 60. Both c and d lie left of it too, but one row down, so a
  // on the same row wins.
  moved(goleft(e), "a", {5, 10});
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(Navigation, LeftPicksTheNearerField) {
  add("a", 5, 2, 3);
  add("b", 5, 8, 3);
  add("self", 5, 20, 5);
  standon("self", 5, 22);
  moved(goleft(e), "b", {5, 8});
}

TEST_F(Navigation, SidewaysWithoutATargetIsNotTaken) {
  add("self", 5, 2, 3);
  add("up", 1, 9, 5);
  add("down", 9, 9, 5);
  standon("self", 5, 3);
  // Neither other field starts left of column 2. A move without a target returns false, leaves
  // field and cursor alone and rings no bell, unlike one refused for an invalid text.
  EXPECT_FALSE(goleft(e));
  EXPECT_EQ(active(), "self");
  EXPECT_EQ(con.getcursor(), (windowpos{5, 3}));
  standon("down", 9, 9);
  EXPECT_FALSE(goright(e));
  EXPECT_EQ(active(), "down");
  db.removeactfields();
  EXPECT_FALSE(goright(e)) << "no active field";
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(Navigation, TabGoesToTheNextFieldAndStopsAtTheLast) {
  add("a", 2, 10, 5);
  add("b", 2, 30, 5);
  add("c", 4, 10, 5);
  standon("a", 2, 12);
  walk(gonext, {
                   {{2, 12}, "b", {2, 30}},  // typing moved the cursor inside a
                   {{2, 30}, "c", {4, 10}},
                   {{4, 13}, "c", {4, 13}},  // no wrap-around: done, nothing changes
               });
}

TEST_F(Navigation, TabTakesTheFirstStoredFieldAfterTheCursor) {
  add("late", 8, 1, 3);
  add("first", 1, 1, 3);
  add("next", 3, 1, 3);
  standon("first", 1, 1);
  // Both late and next lie after the cursor. The walk takes the first such field in stored order,
  // so row 8 is reached before row 3.
  walk(gonext, {{{1, 1}, "late", {8, 1}}});
}

TEST_F(Navigation, ShiftTabGoesToTheFieldStoredBefore) {
  add("a", 2, 10, 5);
  add("b", 2, 30, 5);
  add("c", 4, 10, 5);
  standon("c", 4, 10);
  walk(goprev, {
                   {{4, 10}, "b", {2, 30}},
                   {{2, 30}, "a", {2, 10}},
                   {{2, 10}, "a", {2, 10}},  // on the first cell of the first field it stays
               });
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(Navigation, ShiftTabInsideAFieldActsAsFromItsStart) {
  add("a", 2, 10, 5);
  add("b", 2, 30, 5);
  add("c", 4, 10, 5);
  struct {
    const char* from;
    windowpos cursor;
    const char* to;
    windowpos start;
  } const cases[] = {
      {"c", {4, 13}, "b", {2, 30}},
      {"c", {4, 14}, "b", {2, 30}},  // the field's last cell
      {"b", {2, 31}, "a", {2, 10}},
      {"a", {2, 12}, "a", {2, 10}},  // the first field: back to its start
  };
  // Each case starts from its own standon, so no case depends on where the last one ended. A field
  // of length 5 at column 10 ends at column 14, the last cell tried here.
  for (const auto& c : cases) {
    standon(c.from, c.cursor.row, c.cursor.col);
    EXPECT_TRUE(goprev(e, c.cursor.row, c.cursor.col)) << c.from << " " << c.cursor.col;
    EXPECT_EQ(active(), c.to) << c.from << " " << c.cursor.col;
    EXPECT_EQ(con.getcursor(), c.start) << c.from << " " << c.cursor.col;
  }
}

TEST_F(Navigation, ShiftTabOffEveryFieldWalksToTheLast) {
  add("a", 2, 10, 5);
  add("b", 2, 30, 5);
  standon("a", 2, 15);
  // Here the cell just behind a field is outside it, though the distance counts it as inside. With
  // no field to stop at, the walk runs through all of them and ends on b.
  walk(goprev, {{{2, 15}, "b", {2, 30}}});  // just behind a: on no field
}

TEST_F(Navigation, EndMakesTheLastStoredFieldActive) {
  add("a", 2, 10, 5);
  add("bottom", 20, 10, 5);
  add("last", 5, 10, 5);
  standon("a", 2, 11);
  golast(e);
  EXPECT_EQ(active(), "last");
  // Walking over several fields must leave one record of the active field, not one for each field
  // passed.
  ASSERT_EQ(testing::records<rec::actfield>(db).size(), 1u);
  EXPECT_EQ(con.getcursor(), (windowpos{2, 11})) << "golast leaves the cursor";
}

TEST_F(Navigation, AnInvalidTextBlocksEveryMoveWithOneBellEach) {
  add("a", 2, 10, 5);
  add("n", 4, 10, 5, fieldtype::int_);
  add("c", 6, 10, 5);
  // An int field cannot hold this text. While n is active the moves are refused until the text is
  // valid.
  storevalue(db, "n", "12a");
  const std::function<bool()> moves[] = {
      [&] { return goleft(e); },
      [&] { return goright(e); },
      [&] { return gonext(e, 4, 12); },
      [&] { return goprev(e, 4, 12); },
  };
  // These two give the sideways moves a target on n's own row, so that a false result comes from
  // the invalid text and not from an empty search.
  add("right", 4, 40, 5);
  add("left", 4, 1, 5);
  int n = 0;
  for (const auto& move : moves) {
    standon("n", 4, 12);
    // Keys typed ahead have to be thrown away with the refusal; otherwise they would act on a
    // field the user did not mean to be in.
    mb.typeahead("xy");
    EXPECT_FALSE(move()) << "move " << n;
    EXPECT_EQ(mb.bells(), n + 1) << "move " << n;
    EXPECT_EQ(active(), "n") << "move " << n;
    EXPECT_EQ(con.getcursor(), (windowpos{4, 12})) << "move " << n;
    EXPECT_FALSE(con.keywaiting()) << "move " << n;
    ++n;
  }
}

TEST_F(Navigation, AnInvalidFieldOnTheWayStopsTheWalk) {
  add("a", 2, 10, 5);
  add("n", 4, 10, 5, fieldtype::int_);
  add("c", 6, 10, 5);
  add("d", 8, 10, 5);
  add("f", 10, 10, 5);
  storevalue(db, "n", "-");
  // Shift-Tab from f walks a, n; then c and d are refused.
  standon("f", 10, 10);
  // The walk makes a and then n active. Leaving n for c and for d fails with a bell each, and the
  // cursor follows the field that stayed active.
  moved(goprev(e, 10, 10), "n", {4, 10});
  EXPECT_EQ(mb.bells(), 2);
  // End from a: n becomes active, then c, d and f are refused.
  standon("a", 2, 10);
  // Three more refusals, for c, d and f, bring the bells from 2 to 5.
  golast(e);
  EXPECT_EQ(active(), "n");
  EXPECT_EQ(mb.bells(), 5);
}

// The walks and searches as their rules state them, one setactfield per
// step and a search that walks again after every better field; the program
// answers from its indexes and must land on the same field, cursor and bells.
namespace stepwise {

// Starts again from the first field after every improvement. It ends because nearer is strict, so
// the best can only get better, and for the same reason the first stored of several equal fields
// is kept.
template <class Qualifies, class Nearer>
candidate nearest(const formdb& db, candidate best, Qualifies qualifies, Nearer nearer) {
  const auto fields = db.fields();
  std::size_t i = 0;
  while (i < fields.size()) {
    const rec::field& f = fields[i];
    if (qualifies(f) && nearer(f, best)) {
      // The length is kept with the start, since the distance to the best so far depends on where
      // that field ends.
      best = {f.row, f.col, f.length};
      i = 0;
    } else {
      ++i;
    }
  }
  return best;
}

windowpos above(const formdb& db, int a, int b, candidate start) {
  const candidate c = nearest(
      db, start, [a](const rec::field& f) { return f.row < a; },
      [a, b](const rec::field& f, const candidate& n) {
        return fielddistance(a, b, f.row, f.col, f.length) <
               fielddistance(a, b, n.row, n.col, n.length);
      });
  return {c.row, c.col};
}

windowpos left(const formdb& db, int a, int b, windowpos start) {
  const candidate c = nearest(
      db, {start.row, start.col, 1}, [b](const rec::field& f) { return f.col < b; },
      [a](const rec::field& f, const candidate& n) {
        // Both are row distances: dr is that of the field, dc that of the best so far. On equal
        // rows the greater column wins, which is the one closest to the reference from the left.
        const int dr = std::abs(f.row - a), dc = std::abs(n.row - a);
        return dr < dc || (dr == dc && f.col > n.col);
      });
  return {c.row, c.col};
}

bool next(engine& e, int a, int b) {
  if (badvalue(e)) return false;
  for (const rec::field& f : e.db.fields()) {
    if (f.row > a || (f.row == a && f.col > b)) {
      if (!setactfield(e, f.name)) return false;
      e.con.setcursor(f.row, f.col);
      return true;
    }
  }
  // No field after the cursor still counts as taken: the last field keeps the cursor where it is.
  return true;
}

bool prev(engine& e, int a, int b) {
  if (badvalue(e)) return false;
  windowpos ref{a, b};
  // When no field is found at the cursor's own cell, the start of the first field covering that
  // cell becomes the reference. On no field at all the reference stays the cursor, and the walk
  // below meets no stop.
  if (!e.db.fieldat(a, b)) {
    for (const rec::field& f : e.db.fields())
      if (f.row == a && f.col <= b && b < f.col + f.length) {
        ref = {f.row, f.col};
        break;
      }
  }
  for (const rec::field& f : e.db.fields()) {
    if (f.row == ref.row && f.col == ref.col) break;
    // The result is ignored on purpose of the rule: after a refusal the walk tries the following
    // fields too, and each try may ring again.
    setactfield(e, f.name);
  }
  // The active name may belong to no field; then there is no start to put the cursor on and the
  // move is not taken.
  const auto to = e.db.activefieldrecord();
  if (!to) return false;
  e.con.setcursor(to->row, to->col);
  return true;
}

void last(engine& e) {
  for (const rec::field& f : e.db.fields()) setactfield(e, f.name);
}

}  // namespace stepwise

struct walkcase {
  std::unique_ptr<formrig> rig = std::make_unique<formrig>();
  // Stays true for moves that return nothing, so both sides still compare equal.
  bool taken = true;
  std::string state() const {
    const windowpos at = rig->con.getcursor();
    return rig->activename() + " at " + std::to_string(at.row) + "," + std::to_string(at.col) +
           ", " + std::to_string(rig->mb.bells()) + " bells, " +
           std::to_string(testing::records<rec::actfield>(rig->db).size()) + " actfield, " +
           (taken ? "taken" : "not");
  }
};

TEST(NavigationIndex, WalksAndSearchesLandWhereTheStepwiseRulesLand) {
  std::mt19937 rng(2025);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* texts[] = {"12", "x", "-", "7"};
  for (int form = 0; form < 400; ++form) {
    // Names repeat, starts repeat, runs overlap; some texts are invalid.
    const int n = pick(1, 14);
    // Everything random is drawn before the two rigs are built, so both get the same form, texts
    // and cursor.
    std::vector<rec::field> fields;
    for (int i = 0; i < n; ++i)
      fields.push_back(
          {"f" + std::to_string(pick(0, n)), pick(0, 2) ? fieldtype::int_ : fieldtype::str,
           static_cast<std::int16_t>(pick(0, 5)), static_cast<std::int16_t>(pick(0, 30)),
           static_cast<std::int16_t>(pick(1, 6))});
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < n; ++i)
      if (pick(0, 2) == 0) values.emplace_back("f" + std::to_string(pick(0, n)), texts[pick(0, 3)]);
    // The name with n + 1 is given to no field, so some forms start with an active name that has
    // no field behind it.
    const std::string active = "f" + std::to_string(pick(0, n + 1));
    const int row = pick(0, 5), col = pick(0, 34);
    const int move = pick(0, 3);
    const bool twoactfields = pick(0, 3) == 0;

    walkcase indexed, steps;
    for (walkcase* w : {&indexed, &steps}) {
      formrig& r = *w->rig;
      r.openform(22, 77);
      for (const auto& f : fields) r.field(f.name, f.type, f.row, f.col, f.length);
      for (const auto& [name, text] : values) storevalue(r.db, name, text);
      // This standon takes the row as well and so does not look the field up, which matters when
      // the name belongs to none.
      r.standon(active, row, col);
      // A second record of the active field checks that both sides treat a doubled one alike.
      if (twoactfields) r.db.recordactfield("f0");
    }
    switch (move) {
      case 0:
        indexed.taken = goprev(indexed.rig->e, row, col);
        steps.taken = stepwise::prev(steps.rig->e, row, col);
        break;
      case 1:
        golast(indexed.rig->e);
        stepwise::last(steps.rig->e);
        break;
      case 2:
        indexed.taken = gonext(indexed.rig->e, row, col);
        steps.taken = stepwise::next(steps.rig->e, row, col);
        break;
      default: {
        const formdb& db = indexed.rig->db;
        // The searches change nothing on the form, so they are compared by their results; the
        // states below are then equal anyway.
        EXPECT_EQ(fieldabove(db, row, col, fromabove), stepwise::above(db, row, col, fromabove));
        EXPECT_EQ(fieldleft(db, row, col, offscreen), stepwise::left(db, row, col, offscreen));
        break;
      }
    }
    EXPECT_EQ(indexed.state(), steps.state()) << "form " << form << ", move " << move;
  }
}

}  // namespace
}  // namespace quintaro

namespace quintaro {
namespace {

// notab fields are passed over by every move but a click.
TEST_F(Navigation, NotabFieldsArePassedOverButAClickReachesThem) {
  // The notab fields are placed where they would win if they counted: skip lies between a and b on
  // one row, and under is 6 away from a going down, against 12 for c.
  add("a", 2, 10, 5);
  add("skip", 2, 30, 5);
  add("b", 2, 50, 5);
  add("under", 4, 10, 5);
  add("c", 6, 10, 5);
  db.add({rec::notab{"skip"}});
  db.add({rec::notab{"under"}});
  standon("a", 2, 10);
  walk(gonext, {
                   {{2, 10}, "b", {2, 50}},
                   {{2, 50}, "c", {6, 10}},
               });
  // Shift-Tab walks back over the tab stops only.
  standon("c", 6, 10);
  // The field stored just before c is under; the walk ends on b, the last tab stop before c.
  moved(goprev(e, 6, 10), "b", {2, 50});
  // Down from a finds c, not the nearer notab field under it; right from a
  // finds b beyond skip.
  standon("a", 2, 10);
  moved(handlekey(e, keyevent::of(keykind::down)), "c", {6, 10});
  standon("a", 2, 10);
  moved(goright(e), "b", {2, 50});
  // End and Home: the last and the first tab stop.
  moved(handlekey(e, keyevent::of(keykind::end)), "c", {6, 10});
  // With a taken out as well, b is the first tab stop. Its index of 2 counts stored fields from 0,
  // the notab ones included.
  db.add({rec::notab{"a"}});
  moved(handlekey(e, keyevent::of(keykind::home)), "b", {2, 50});
  EXPECT_EQ(db.firsttabstop(), 2u);
  // A click still reaches a notab field.
  EXPECT_TRUE(handleclick(e, {4, 11}));
  EXPECT_EQ(active(), "under");
  EXPECT_EQ(mb.bells(), 0);
}

}  // namespace
}  // namespace quintaro
