/*
 * Repaints the active field, reads its cells back from the console and sends that text to the
 * clipboard, or sounds the bell.
 */
#include "scrhnd/fieldcopy.h"

#include "scrhnd/painting.h"

namespace quintaro {

std::optional<std::string> shownactive(engine& e) {
  const auto f = e.db.activefieldrecord();
  if (!f) return std::nullopt;
  // The last repaint may have stopped before this field.
  showfield(e, *f, readclock(e.con));
  std::string text = e.con.readfield(f->row, f->col, f->length);
  // On a field of blanks npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool copyactive(engine& e) {
  const auto text = shownactive(e);
  if (!text || text->empty() || !e.con.copytoclipboard(*text)) {
    e.con.soundbell();
    return false;
  }
  e.con.shownote(copiednote);
  return true;
}

}  // namespace quintaro
