#include "scrhnd/painting.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "calc/formulas.h"
#include "scrhnd/status/statusline.h"

namespace quintaro {

namespace {

constexpr std::uint8_t formscreenattr = 0x17;
constexpr std::uint8_t formframeattr = 0x42;
constexpr std::uint8_t fieldattr = 0x70;
constexpr std::uint8_t statusattr = 0x70;

}  // namespace

clockface readclock(console& con) {
  const clockreading r = con.now();
  return {r.month, r.day, r.hours, r.minutes};
}

bool openformwindow(engine& e, statusmode mode) {
  const auto size = e.db.windowsize();
  if (!size) return false;
  // The frame takes two lines and two columns; the inner area is rows + 1 by
  // cols + 1, so the windowsize values are the largest usable row and column.
  const int height = size->rows + 3;
  const int width = size->cols + 3;
  if (mode == "off") {
    e.con.openwindow(formwindownumber, formscreenattr, formframeattr, 0, 0, height, width);
    return true;
  }
  if (mode == "on") {
    e.con.openwindow(statuswindownumber, statusattr, 0, 0, 0, 1, width);
    // Opened last, so the form window is the current one.
    e.con.openwindow(formwindownumber, formscreenattr, formframeattr, 1, 0, height, width);
    return true;
  }
  return false;
}

bool showfield(engine& e, const rec::field& f, const calcinputs& in) {
  std::optional<std::string> text;
  try {
    text = screentext(e.db, in, f);
  } catch (...) {
    // The highlight comes first: a run-time error stops with it shown, and
    // a field outside the window stops on that instead.
    e.con.paintfield(f.row, f.col, f.length, fieldattr);
    throw;
  }
  // An input field without text keeps what the editor last wrote there.
  if (!text) {
    e.con.paintfield(f.row, f.col, f.length, fieldattr);
    return false;
  }
  e.con.writefield(f.row, f.col, f.length, *text, fieldattr);
  return true;
}

bool showfield(engine& e, const rec::field& f, const clockface& now) {
  return showfield(e, f, readinputs(e.db, now));
}

void showtxtfield(engine& e, const rec::txtfield& t) {
  e.con.writefield(t.row, t.col, t.length, t.text);
}

namespace {

struct run {
  int row, start, end;
  bool text;
};

// Whether every fixed text has its cells to itself: then nothing of the
// engine writes over it after it was written (fields and the editor write
// only a field's cells).
bool textsapart(const formdb& db) {
  std::vector<run> runs;
  for (const rec::field& f : db.fields())
    if (f.length > 0) runs.push_back({f.row, f.col, f.col + f.length, false});
  for (const rec::txtfield& t : db.txtfields())
    if (t.length > 0) runs.push_back({t.row, t.col, t.col + t.length, true});
  std::sort(runs.begin(), runs.end(), [](const run& a, const run& b) {
    return std::tie(a.row, a.start) < std::tie(b.row, b.start);
  });
  // Sorted by start, a run overlaps one before it on its row exactly when it
  // starts before that one's end.
  int row = 0, reach = 0, textreach = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const run& r = runs[i];
    if (i == 0 || r.row != row) {
      row = r.row;
      reach = textreach = r.start;
    }
    if (r.start < (r.text ? reach : textreach)) return false;
    reach = std::max(reach, r.end);
    if (r.text) textreach = std::max(textreach, r.end);
  }
  return true;
}

bool samepasses(const repaintmemo& m, const engine& e) {
  return m.opening == e.con.openings() && m.window == e.con.currentwindow() &&
         m.fields == e.db.fields().size() && m.txtfields == e.db.txtfields().size();
}

#ifndef NDEBUG
bool textsintact(engine& e) {
  for (const rec::txtfield& t : e.db.txtfields()) {
    std::string want = t.text.substr(0, static_cast<std::size_t>(t.length));
    want.resize(static_cast<std::size_t>(t.length), ' ');
    if (e.con.readfield(t.row, t.col, t.length) != want) return false;
  }
  return true;
}
#endif

// The fixed texts need no writing when a whole pass wrote them and nothing
// can have written over them since.
bool textsstillshown(engine& e) {
  if (!e.painted.textsshown || !samepasses(e.painted, e)) return false;
  assert(textsintact(e));
  return true;
}

void textsshown(engine& e) {
  repaintmemo& m = e.painted;
  if (!samepasses(m, e)) {
    m = {false,
         e.con.openings(),
         e.con.currentwindow(),
         e.db.fields().size(),
         e.db.txtfields().size(),
         std::nullopt};
  }
  if (!m.textsapart) m.textsapart = textsapart(e.db);
  m.textsshown = *m.textsapart;
}

}  // namespace

namespace {

// A field as showfield paints it, its text found by the binding of its name.
bool showbound(engine& e, std::uint32_t i, const calcinputs& in) {
  const rec::field& f = e.db.fields()[i];
  const changedfields::binding& b = e.changes.of(i);
  if (!b.plain) return showfield(e, f, in);
  const auto text = e.db.textof(b.name);
  if (!text) {
    e.con.paintfield(f.row, f.col, f.length, fieldattr);
    return false;
  }
  e.con.writefield(f.row, f.col, f.length, *text, fieldattr);
  return true;
}

}  // namespace

void showfields(engine& e) {
  // Once per repaint, before any field that shows a formula's result.
  evaluateformulas(e.db);
  const calcinputs in = readinputs(e.db, readclock(e.con));
  // Only the fields whose text or look may have changed: writing the others
  // again would leave every cell as it is.
  // A pass cut short by a waiting key leaves them all due, and the next pass
  // starts again at the first of them.
  for (const std::uint32_t i : e.changes.due(e.db, e.con, in.now)) {
    if (!showbound(e, i, in)) continue;
    if (e.con.keywaiting()) return;
  }
  e.changes.allwritten();
  // Written again, they would show what they show.
  if (textsstillshown(e)) return;
  for (const rec::txtfield& t : e.db.txtfields()) {
    showtxtfield(e, t);
    if (e.con.keywaiting()) return;
  }
  textsshown(e);
}

}  // namespace quintaro
