#include "scrhnd/fieldcopy.h"

#include "scrhnd/painting.h"

namespace quintaro {

std::optional<std::string> shownactive(engine& e) {
  const auto f = e.db.activefieldrecord();
  if (!f) return std::nullopt;
  // The last repaint may have stopped before this field.
  const clockface now = readclock(e.con);
  showfield(e, *f, now);
  // A number result's cells may hold it fitted ('#' where it has no room)
  // or right-aligned: its whole shown text instead.
  const fieldvalue v = valueof(e.db, readinputs(e.db, now), f->name, false);
  std::string text = v.number && v.shown ? *v.shown : e.con.readfield(f->row, f->col, f->length);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool copyactive(engine& e) {
  const auto text = shownactive(e);
  const bool empty = !text || text->empty();
  if (empty || !e.con.copytoclipboard(*text)) {
    e.con.soundbell();
    if (empty)
      e.notes.put(notekind::refusal, " nothing to copy ");
    else
      e.notes.put(notekind::refusal, " this terminal takes no copy ", " no copy ");
    return false;
  }
  e.notes.put(notekind::copy, std::string(copiednote), " copy sent ");
  return true;
}

}  // namespace quintaro
