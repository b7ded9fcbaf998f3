#include "scrhnd/navigation.h"

#include <cstddef>
#include <cstdlib>

#include "scrhnd/valuestore.h"
#include "text/integers.h"

namespace quintaro {

namespace {

// The common scheme of the searches: at the first qualifying field that is
// strictly nearer than the candidate, take it and walk again from the first
// field. Ties therefore go to the field stored first.
template <class Qualifies, class Nearer>
candidate nearest(const formdb& db, candidate best, Qualifies qualifies, Nearer nearer) {
  const auto fields = db.fields();
  std::size_t i = 0;
  while (i < fields.size()) {
    const rec::field& f = fields[i];
    if (qualifies(f) && nearer(f, best)) {
      best = {f.row, f.col, f.length};
      i = 0;
    } else {
      ++i;
    }
  }
  return best;
}

// Nearer for the vertical searches: a smaller fielddistance.
auto closerby(int a, int b) {
  return [a, b](const rec::field& f, const candidate& c) {
    return fielddistance(a, b, f.row, f.col, f.length) <
           fielddistance(a, b, c.row, c.col, c.length);
  };
}

windowpos at(const candidate& c) {
  return {c.row, c.col};
}

template <class Search>
bool gosideways(engine& e, Search search) {
  if (badvalue(e)) return false;
  const auto from = e.db.activefieldrecord();
  if (!from) return false;
  // The reference is the active field's start, wherever the cursor stands in it.
  const windowpos target = search(e.db, from->row, from->col, windowpos{-100, -100});
  const auto to = e.db.fieldat(target.row, target.col);
  if (!to) return false;
  if (!setactfield(e, to->name)) return false;
  e.con.setcursor(to->row, to->col);
  return true;
}

}  // namespace

int fielddistance(int a, int b, int r, int c, int n) noexcept {
  // One past the last cell still counts as inside the field.
  const int x = min(max(b, c), c + n);
  return 3 * std::abs(r - a) + std::abs(x - b);
}

windowpos fieldabove(const formdb& db, int a, int b, candidate start) {
  return at(nearest(
      db, start, [a](const rec::field& f) { return f.row < a; }, closerby(a, b)));
}

windowpos fieldbelow(const formdb& db, int a, int b, candidate start) {
  return at(nearest(
      db, start, [a](const rec::field& f) { return f.row > a; }, closerby(a, b)));
}

// The row distance decides first; on equal rows the nearest start column.
windowpos fieldleft(const formdb& db, int a, int b, windowpos start) {
  return at(nearest(
      db, {start.row, start.col, 1}, [b](const rec::field& f) { return f.col < b; },
      [a](const rec::field& f, const candidate& c) {
        const int dr = std::abs(f.row - a), dc = std::abs(c.row - a);
        return dr < dc || (dr == dc && f.col > c.col);
      }));
}

windowpos fieldright(const formdb& db, int a, int b, windowpos start) {
  return at(nearest(
      db, {start.row, start.col, 1}, [b](const rec::field& f) { return f.col > b; },
      [a](const rec::field& f, const candidate& c) {
        const int dr = std::abs(f.row - a), dc = std::abs(c.row - a);
        return dr < dc || (dr == dc && f.col < c.col);
      }));
}

bool goleft(engine& e) {
  return gosideways(e, fieldleft);
}
bool goright(engine& e) {
  return gosideways(e, fieldright);
}

bool gonext(engine& e, int a, int b) {
  if (badvalue(e)) return false;
  for (const rec::field& f : e.db.fields()) {
    if (f.row > a || (f.row == a && f.col > b)) {
      if (!setactfield(e, f.name)) return false;
      e.con.setcursor(f.row, f.col);
      return true;
    }
  }
  // No wrap-around: on the last field Tab stays.
  return true;
}

bool goprev(engine& e, int a, int b) {
  if (badvalue(e)) return false;
  const auto fields = e.db.fields();
  // A cursor inside a field but off its first cell (typing moved it) counts
  // as standing on that field's start, so the walk ends on the field before
  // it and the cursor lands in the field that becomes active.
  windowpos ref{a, b};
  if (!e.db.fieldat(a, b)) {
    if (const auto f = e.db.fieldcovering(a, b)) ref = {f->row, f->col};
  }
  // Every step is a full setactfield: a field with an invalid text further
  // on stops the walk there, each later step refused with its own bell.
  for (const rec::field& f : fields) {
    if (f.row == ref.row && f.col == ref.col) break;
    setactfield(e, f.name);
  }
  const auto to = e.db.activefieldrecord();
  if (!to) return false;
  e.con.setcursor(to->row, to->col);
  return true;
}

void golast(engine& e) {
  for (const rec::field& f : e.db.fields()) setactfield(e, f.name);
}

}  // namespace quintaro
