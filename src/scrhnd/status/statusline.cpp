#include "scrhnd/status/statusline.h"

#include "numbers/reals.h"
#include "scrhnd/lineinp/lineedit.h"

namespace quintaro {

namespace {

constexpr std::string_view labels = "ROW:      COL:";

}  // namespace

void drawstatus(engine& e) {
  if (e.db.notopline()) return;
  const int back = e.con.currentwindow();
  e.con.selectwindow(statuswindownumber);
  e.con.writefield(0, 0, 30, labels);
  e.con.selectwindow(back);
}

void updatestatus(engine& e) {
  // A burst of typed keys does not redraw the line for every key.
  if (e.con.keywaiting()) return;
  if (e.db.notopline()) return;
  const int back = e.con.currentwindow();
  const windowpos at = e.con.getcursor();
  e.con.selectwindow(statuswindownumber);
  writestatus(e, 4, 4, formatint(at.row));
  writestatus(e, 14, 4, formatint(at.col));
  showfieldinfo(e, at.row, at.col);
  e.con.selectwindow(back);
  e.con.setcursor(at.row, at.col);
}

void showinsmode(engine& e) {
  if (e.db.notopline()) return;
  const int back = e.con.currentwindow();
  e.con.selectwindow(statuswindownumber);
  writestatus(e, 20, 9, insmodeword(e.db));
  e.con.selectwindow(back);
}

void writestatus(engine& e, int col, int length, std::string_view text) {
  const auto size = e.db.windowsize();
  if (!size) return;
  const int w = size->cols;
  if (col >= w) return;
  e.con.writefield(0, col, min(length, w - col), text);
}

void showfieldinfo(engine& e, int row, int col) {
  if (e.con.keywaiting()) return;
  if (const auto f = e.db.fieldcovering(row, col)) {
    writestatus(e, 30, 8, typename_(f->type));
    writestatus(e, 38, 42, f->name);
    return;
  }
  if (e.con.keywaiting()) return;
  for (const rec::txtfield& t : e.db.txtfields()) {
    // The cell just behind a fixed text still counts as on it.
    if (t.row == row && t.col <= col && col <= t.col + t.length) {
      writestatus(e, 30, 1, "\"");
      writestatus(e, 31, 49, t.text);
      return;
    }
  }
  writestatus(e, 30, 50, "");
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
