#include "scrhnd/painting.h"

#include <cstdint>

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
  e.con.paintfield(f.row, f.col, f.length, fieldattr);
  const auto text = calcvalue(e.db, in, f.name);
  // An input field without text keeps what the editor last wrote there.
  if (!text) return false;
  e.con.writefield(f.row, f.col, f.length, *text);
  return true;
}

bool showfield(engine& e, const rec::field& f, const clockface& now) {
  return showfield(e, f, readinputs(e.db, now));
}

void showtxtfield(engine& e, const rec::txtfield& t) {
  e.con.writefield(t.row, t.col, t.length, t.text);
}

void showfields(engine& e) {
  // Once per repaint, before any field that shows a formula's result.
  evaluateformulas(e.db);
  const calcinputs in = readinputs(e.db, readclock(e.con));
  for (const rec::field& f : e.db.fields()) {
    if (!showfield(e, f, in)) continue;
    if (e.con.keywaiting()) return;
  }
  for (const rec::txtfield& t : e.db.txtfields()) {
    showtxtfield(e, t);
    if (e.con.keywaiting()) return;
  }
}

}  // namespace quintaro
