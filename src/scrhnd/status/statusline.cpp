/*
 * Draws the one-line status window: labels, cursor position, insert mode and what lies under the
 * cursor. The operations that select the status window put the earlier one back at the end;
 * writestatus and showfieldinfo write to whichever window is current, so their callers must select
 * it first.
 */
#include "scrhnd/status/statusline.h"

#include <algorithm>

#include "text/integers.h"

namespace quintaro {

namespace {

// The labels end at columns 3 and 13, so the numbers are written from columns 4 and 14.
constexpr std::string_view labels = "ROW:      COL:";

}  // namespace

void drawstatus(const formdb& db, console& con) {
  if (db.notopline()) return;
  const int back = con.currentwindow();
  con.selectwindow(statuswindownumber);
  con.writefield(0, 0, 30, labels);
  con.selectwindow(back);
}

void updatestatus(const formdb& db, console& con) {
  // A burst of typed keys does not redraw the line for every key.
  if (con.keywaiting()) return;
  if (db.notopline()) return;
  const int back = con.currentwindow();
  // Read before the switch, so that the numbers shown and the cursor put back are those of the
  // window being left.
  const windowpos at = con.getcursor();
  con.selectwindow(statuswindownumber);
  writestatus(db, con, 4, 4, formatint(at.row));
  writestatus(db, con, 14, 4, formatint(at.col));
  showfieldinfo(db, con, at.row, at.col);
  con.selectwindow(back);
  con.setcursor(at.row, at.col);
}

void showinsmode(const formdb& db, console& con) {
  if (db.notopline()) return;
  const int back = con.currentwindow();
  con.selectwindow(statuswindownumber);
  writestatus(db, con, 20, 9, insmodeword(db));
  con.selectwindow(back);
}

void writestatus(const formdb& db, console& con, int col, int length, std::string_view text) {
  const auto size = db.windowsize();
  if (!size) return;
  const int w = size->cols;
  // With 40 columns, the 42 cells for a name at column 38 shrink to 2, and a part starting at
  // column 40 is left out.
  if (col >= w) return;
  con.writefield(0, col, std::min(length, w - col), text);
}

void showfieldinfo(const formdb& db, console& con, int row, int col) {
  if (con.keywaiting()) return;
  if (const auto f = db.fieldcovering(row, col)) {
    writestatus(db, con, 30, 8, typename_(f->type));
    writestatus(db, con, 38, 42, f->name);
    return;
  }
  if (con.keywaiting()) return;
  for (const rec::txtfield& t : db.txtfields()) {
    // The cell just behind a fixed text still counts as on it.
    if (t.row == row && t.col <= col && col <= t.col + t.length) {
      writestatus(db, con, 30, 1, "\"");
      writestatus(db, con, 31, 49, t.text);
      return;
    }
  }
  // Neither a field nor a text: blank all the cells that both descriptions use, 30 to 79.
  writestatus(db, con, 30, 50, "");
}

std::string_view typename_(fieldtype type) noexcept {
  switch (type) {
    case fieldtype::int_:
      return "integer";
    case fieldtype::real:
      return "real";
    case fieldtype::str:
      break;
  }
  return "string";
}

std::string_view insmodeword(const formdb& db) noexcept {
  return db.insmode() ? "insert" : "overwrite";
}

}  // namespace quintaro
