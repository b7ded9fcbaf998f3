/*
 * Shows a modal list over the open form: draw, read a key, act on it, until a key ends the loop;
 * then the form's window is opened again and its cursor put back. The view copies no records but
 * asks the keeper at each draw and key, so a deletion shows at once. The list starts only with at
 * least one record and ends when the last is deleted; the key handling relies on that.
 */
#include "shell/historylist.h"

#include <algorithm>
#include <string>

#include "keyboard/readkey.h"
#include "scrhnd/painting.h"

namespace quintaro {

namespace {

constexpr int listwindownumber = 82;
constexpr std::uint8_t listattr = 0x70;
constexpr std::uint8_t listframeattr = 0x70;
constexpr std::uint8_t chosenattr = 0x1f;
// The least room a list is any use in: a date, a field and a value.
constexpr int leastwidth = 30;
constexpr int leastrows = 1;

// Inputs with empty text are left out, so the line holds only those that were filled in.
std::string lineof(const historyrecord& r) {
  std::string line = showntime(r.time) + "  " + r.field + " " + r.shown + " ";
  for (const namedtext& t : r.inputs)
    if (!t.text.empty()) line += " " + t.name + "=" + t.text;
  return line;
}

struct listview {
  engine& e;
  formkeeper& keeper;
  int rows, width;
  std::size_t chosen = 0, top = 0;  // newest first

  const std::vector<historyrecord>& records() const { return keeper.records(e); }
  // Counts from the back of the vector: of 5 records, 0 is index 4 and 4 is index 0. n must be
  // below the count, or the unsigned subtraction wraps.
  const historyrecord& at(std::size_t n) const { return records()[records().size() - 1 - n]; }

  void draw() {
    const std::size_t count = records().size();
    if (chosen < top) top = chosen;
    // Scrolls just far enough: with 10 rows and top 0, choosing record 10 makes top 1. Rows past
    // the last record are painted blank, which wipes the line a deletion frees.
    if (chosen >= top + static_cast<std::size_t>(rows)) top = chosen - rows + 1;
    for (int r = 0; r < rows; ++r) {
      const std::size_t n = top + static_cast<std::size_t>(r);
      const std::string text = n < count ? " " + lineof(at(n)) : std::string();
      e.con.writefield(r, 0, width, text, n == chosen && n < count ? chosenattr : listattr);
    }
    e.con.setcursor(static_cast<int>(std::min(chosen - top, static_cast<std::size_t>(rows - 1))),
                    0);
  }

  // Carries out one key; false when the list is done.
  bool handle(keyevent k) {
    const std::size_t count = records().size();
    const std::size_t page = static_cast<std::size_t>(rows);
    switch (k.kind) {
      case keykind::up:
        if (chosen > 0) --chosen;
        return true;
      case keykind::down:
        if (chosen + 1 < count) ++chosen;
        return true;
      case keykind::pgup:
        // Clamped before subtracting, as the index is unsigned: from 3 with a page of 10 it goes
        // to 0.
        chosen -= std::min(chosen, page);
        return true;
      case keykind::pgdn:
        // Needs count to be at least 1, or count - 1 wraps.
        chosen = std::min(chosen + page, count - 1);
        return true;
      case keykind::home:
        chosen = 0;
        return true;
      case keykind::end:
        chosen = count - 1;
        return true;
      case keykind::cr:
        keeper.recall(e, at(chosen));
        return false;
      case keykind::del:
        if (!keeper.forget(e, at(chosen))) return true;
        // The same index now names the next older record; only after deleting the oldest must the
        // choice step back.
        if (chosen > 0 && chosen >= records().size()) --chosen;
        return !records().empty();
      case keykind::esc:
        return false;
      default:
        return true;
    }
  }
};

}  // namespace

void historylist(engine& e, formkeeper& keeper) {
  const auto size = e.db.windowsize();
  if (!size || keeper.records(e).empty()) return;
  // Inside the form window's frame, one cell clear of it all round.
  const int height = size->rows + 3 - 2;
  const int width = size->cols + 3 - 2;
  if (height - 2 < leastrows || width - 2 < leastwidth) {
    showkeptnote(e, notekind::notice, "list needs more room");
    return;
  }
  // Taken before the list's window opens, since drawing the list moves the cursor.
  const windowpos cursor = e.con.getcursor();
  const int shown = std::min<int>(height - 2, static_cast<int>(keeper.records(e).size()));
  e.con.openwindow(listwindownumber, listattr, listframeattr, 1, 1, shown + 2, width);
  e.con.shownote(" history ");
  e.con.showmark(" Enter recall  Del delete  Esc close ");
  listview view{e, keeper, shown, width - 2};
  for (;;) {
    view.draw();
    const auto k = readwindowkey(e.con);
    if (k && !view.handle(*k)) break;
  }
  // The form as it was: its window opened again paints it whole.
  openformwindow(e, "off");
  e.con.setcursor(cursor.row, cursor.col);
}

}  // namespace quintaro
