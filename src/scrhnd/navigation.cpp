#include "scrhnd/navigation.h"

#include <cstddef>
#include <cstdlib>

#include "scrhnd/valuestore.h"
#include "text/integers.h"

namespace quintaro {

namespace {

// The common scheme of the searches: at the first qualifying field that is
// strictly nearer than the candidate, take it and walk again from the first
// field. Every order here is one of a key, so a walk that walks again ends
// where a single walk keeping the strictly nearer ones ends: on the nearest,
// ties going to the field stored first.
template <class Qualifies, class Nearer>
candidate nearest(const formdb& db, candidate best, Qualifies qualifies, Nearer nearer) {
  for (const rec::field& f : db.fields())
    if (qualifies(f) && nearer(f, best) && db.tabstop(f.name)) best = {f.row, f.col, f.length};
  return best;
}

// The steps of goprev and golast: setactfield with each of the first
// `count` fields in stored order. Once the active field holds an invalid
// text, every later step is refused with its own bell; so the walk ends on
// the first field with an invalid text, or on the last one.
void walkfields(engine& e, std::size_t count) {
  if (e.db.hasnotab()) {
    // The same steps over the tab stops alone, each refused one with its bell.
    for (std::size_t i = 0; i < count; ++i)
      if (e.db.tabstop(e.db.fields()[i].name)) setactfield(e, e.db.fields()[i].name);
    return;
  }
  if (count == 0) return;
  if (badvalue(e)) {
    for (std::size_t i = 1; i < count; ++i) e.con.soundbell();
    return;
  }
  const std::size_t stop = e.db.firstrefused(count, typeok).value_or(count - 1);
  setactfield(e, e.db.fields()[stop].name);
  for (std::size_t i = stop + 1; i < count; ++i) e.con.soundbell();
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
  // No wrap-around: on the last field Tab stays.
  auto next = e.db.fieldnumberafter(a, b);
  while (next && !e.db.tabstop(e.db.fields()[*next].name)) {
    const rec::field& over = e.db.fields()[*next];
    next = e.db.fieldnumberafter(over.row, over.col);
  }
  if (!next) return true;
  const rec::field& f = e.db.fields()[*next];
  if (!setactfield(e, f.name)) return false;
  e.con.setcursor(f.row, f.col);
  return true;
}

bool goprev(engine& e, int a, int b) {
  if (badvalue(e)) return false;
  // A cursor inside a field but off its first cell (typing moved it) counts
  // as standing on that field's start, so the walk ends on the field before
  // it and the cursor lands in the field that becomes active.
  auto stop = e.db.fieldnumberat(a, b);
  if (!stop) {
    if (const auto f = e.db.fieldcovering(a, b)) stop = e.db.fieldnumberat(f->row, f->col);
  }
  // The walk stops at the first field that starts at the reference.
  walkfields(e, stop.value_or(e.db.fields().size()));
  const auto to = e.db.activefieldrecord();
  if (!to) return false;
  e.con.setcursor(to->row, to->col);
  return true;
}

void golast(engine& e) {
  walkfields(e, e.db.fields().size());
}

}  // namespace quintaro
