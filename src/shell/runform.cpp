#include "shell/runform.h"

#include <string_view>

#include "keyboard/readkey.h"
#include "scrhnd/dispatch.h"
#include "scrhnd/fieldcopy.h"
#include "scrhnd/framenotes.h"
#include "scrhnd/keyhelp.h"
#include "scrhnd/mouse.h"
#include "scrhnd/painting.h"
#include "scrhnd/status/statusline.h"
#include "scrhnd/valuestore.h"

namespace quintaro {

namespace {

// Insert mode, named on the bottom line of the form window's frame: the
// cursor's shape alone is lost where a theme or shell sets its own.
constexpr std::string_view insmark = " Ins ";

}  // namespace

bool isendkey(keyevent k) noexcept {
  return k == keyevent::of(keykind::esc) || k == keyevent::fkey(10);
}

std::optional<keyevent> runform(engine& e, statusmode mode, formkeeper* keeper) {
  e.db.setstatusmode(mode);
  drawstatus(e.db, e.con);
  showfields(e);
  if (e.db.fields().empty()) return std::nullopt;
  // The first tab stop; a form whose every field is notab starts in its first.
  const rec::field& first = e.db.fields()[e.db.firsttabstop().value_or(0)];
  e.con.setcursor(first.row, first.col);
  setactfield(e, first.name);
  updatestatus(e.db, e.con);
  if (keeper) keeper->started(e);

  for (;;) {
    // Overwrite, the starting mode, shows the terminal's overwrite shape
    // (an underline where the terminal said its style, else a block);
    // insert the line shape (a bar, else an underline).
    e.con.setcursorshape(e.db.insmode() ? cursorshape::line : cursorshape::block);
    e.con.showmark(e.db.insmode() ? insmark : std::string_view());
    // A write that fails puts its note before the notes are shown.
    if (keeper) {
      keeper->changed(e.db);
      keeper->tick(e);
      e.con.wakeby(keeper->due());
    }
    shownotes(e.notes, e.con);
    if (const auto f = e.db.activefieldrecord()) e.con.markfield(f->row, f->col, f->length);
    showfields(e);
    if (!e.con.keywaiting()) {
      // The next pass would paint the same screen: rest until a key or the
      // clock can change what it shows.
      e.con.idle();
      continue;
    }
    // A refusal's note and that of a copy are gone at the next key.
    e.notes.keycame();
    if (const auto text = e.con.takepaste()) {
      if (pastetext(e, *text)) updatestatus(e.db, e.con);
      continue;
    }
    if (e.con.takecopyrequest()) {
      if (copyactive(e) && keeper) keeper->copied(e);
      continue;
    }
    if (e.con.clickwaiting()) {
      if (const auto at = e.con.takeclick(); at && handleclick(e, *at)) updatestatus(e.db, e.con);
      continue;
    }
    const auto k = readkey(e.con);
    if (!k) continue;
    if (*k == keyevent::fkey(1)) {
      showkeys(e, mode);
      continue;
    }
    if (keeper && keeper->recallkey(e, *k)) continue;
    if (keeper) keeper->beforekey(e, *k);
    const bool handled = handlekey(e, *k);
    if (keeper) keeper->afterkey(e, *k, handled);
    if (!handled) continue;
    updatestatus(e.db, e.con);
    if (isendkey(*k)) return k;
  }
}

}  // namespace quintaro
