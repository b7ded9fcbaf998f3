#include "scrhnd/dispatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calcfields.h"
#include "calc/fieldaction.h"
#include "scrhnd/lineinp/lineedit.h"
#include "scrhnd/navigation.h"
#include "scrhnd/plotwindow.h"
#include "scrhnd/status/statusline.h"
#include "scrhnd/valuestore.h"

namespace quintaro {

namespace {

// The cursor jump of Ctrl-Left and Ctrl-Right.
constexpr int wordjump = 5;

// The active field when the user may type into it.
std::optional<rec::field> activeinput(const formdb& db) {
  auto f = db.activefieldrecord();
  if (!f || noinput(f->name) || db.hasformula(f->name)) return std::nullopt;
  return f;
}

int lastcol(const rec::field& f) {
  return f.col + f.length - 1;
}

// Stores the field's new text and shows it in the field's cells.
void putfield(engine& e, const rec::field& f, const std::string& text) {
  storevalue(e.db, f.name, text);
  e.con.writefield(f.row, f.col, f.length, text);
  // Written here, not by the repaint: the repaint must write it again.
  if (const auto i = e.db.fieldnumberat(f.row, f.col)) e.changes.mark(*i);
}

// Types the character at the cursor, without moving it.
bool typeat(engine& e, const rec::field& f, keyevent k) {
  const windowpos at = e.con.getcursor();
  const auto edited = edittext(e.db.insmode(), k, at.col - f.col, fieldtext(e.db, f.name));
  // Only a cursor left of the field gives no text; nothing changes then.
  if (!edited) return false;
  putfield(e, f, cliptext(f.length, *edited));
  return true;
}

bool typechar(engine& e, const rec::field& f, keyevent k) {
  return typeat(e, f, k) && handlekey(e, keyevent::of(keykind::right));
}

// Deletes the character at `offset` from the cursor's edit position.
void deleteat(engine& e, const rec::field& f, int offset) {
  const windowpos at = e.con.getcursor();
  const std::string old = fieldtext(e.db, f.name);
  // A position outside the text leaves it unchanged; it is stored and shown all the same.
  putfield(e, f,
           edittext(e.db.insmode(), keyevent::of(keykind::del), at.col - f.col + offset, old)
               .value_or(old));
}

void movecursor(engine& e, int dcol) {
  const windowpos at = e.con.getcursor();
  e.con.setcursor(at.row, at.col + dcol);
}

// Up and down: the field that the search picks, or no result without one.
template <class Search>
bool verticalmove(engine& e, Search search, candidate start) {
  const windowpos at = e.con.getcursor();
  const windowpos target = search(e.db, at.row, at.col, start);
  const auto f = e.db.fieldat(target.row, target.col);
  if (!f) return false;
  if (!setactfield(e, f->name)) return false;
  e.con.setcursor(target.row, target.col);
  return true;
}

bool gohome(engine& e) {
  const auto stop = e.db.firsttabstop();
  if (!stop) return false;
  const rec::field& first = e.db.fields()[*stop];
  if (!setactfield(e, first.name)) return false;
  e.con.setcursor(first.row, first.col);
  return true;
}

bool goend(engine& e) {
  golast(e);
  const auto f = e.db.activefieldrecord();
  if (!f) return false;
  e.con.setcursor(f->row, f->col);
  return true;
}

// Sets the cursor again to its own cell, bringing the visible cursor back.
void keepcursor(engine& e) {
  const windowpos at = e.con.getcursor();
  e.con.setcursor(at.row, at.col);
}

// Typing into a field that only shows: silent as ever, but the frame says
// why nothing happened.
void notenoinput(engine& e) {
  const auto name = e.db.activefield();
  if (!name) return;
  const auto field = calcfieldof(*name);
  if ((field && isresult(*field)) || e.db.hasformula(*name))
    e.notes.put(notekind::refusal, " a result: Enter stores it ", " a result ");
  else
    e.notes.put(notekind::refusal, " this field only shows ", " shows only ");
}

}  // namespace

namespace {

// The keys that move the cursor; false for every other key.
bool movekey(engine& e, keyevent k) {
  switch (k.kind) {
    case keykind::right:
      if (const auto f = activeinput(e.db); f && e.con.getcursor().col < lastcol(*f)) {
        movecursor(e, 1);
        return true;
      }
      return goright(e);
    case keykind::ctrlright:
      if (const auto f = activeinput(e.db); f && e.con.getcursor().col + wordjump < lastcol(*f)) {
        movecursor(e, wordjump);
        return true;
      }
      return goright(e);
    // Moving left inside a field works in output-only fields too.
    case keykind::left:
      if (const auto f = e.db.activefieldrecord(); f && e.con.getcursor().col > f->col) {
        movecursor(e, -1);
        return true;
      }
      return goleft(e);
    case keykind::ctrlleft:
      if (const auto f = e.db.activefieldrecord(); f && e.con.getcursor().col - wordjump > f->col) {
        movecursor(e, -wordjump);
        return true;
      }
      return goleft(e);
    case keykind::tab: {
      const windowpos at = e.con.getcursor();
      return gonext(e, at.row, at.col);
    }
    case keykind::btab: {
      const windowpos at = e.con.getcursor();
      return goprev(e, at.row, at.col);
    }
    case keykind::up:
      return !badvalue(e) && verticalmove(e, fieldabove, {-100, -100, 1});
    case keykind::down:
      return !badvalue(e) && verticalmove(e, fieldbelow, {100, 100, 1});
    case keykind::home:
      return !badvalue(e) && gohome(e);
    case keykind::end:
      return !badvalue(e) && goend(e);
    case keykind::break_:
    case keykind::ctrlbdel:
    case keykind::ctrlend:
    case keykind::ctrlhome:
    case keykind::pgup:
    case keykind::pgdn:
    case keykind::ctrlpgup:
    case keykind::ctrlpgdn:
    case keykind::otherspec:
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

bool handlekey(engine& e, keyevent k) {
  if (k.kind == keykind::char_ || k.kind == keykind::del || k.kind == keykind::bdel)
    if (const auto f = activeinput(e.db)) e.lasttyped = std::string(f->name);
  switch (k.kind) {
    case keykind::char_:
      if (const auto f = activeinput(e.db)) return typechar(e, *f, k);
      notenoinput(e);
      return false;
    case keykind::del:
      if (const auto f = activeinput(e.db)) {
        deleteat(e, *f, 0);
        return true;
      }
      return false;
    case keykind::bdel:
      if (const auto f = activeinput(e.db)) {
        deleteat(e, *f, -1);
        return handlekey(e, keyevent::of(keykind::left));
      }
      return false;
    case keykind::cr: {
      const auto name = e.db.activefield();
      const actionresult acted = name ? fieldaction(e.db, *name) : actionresult::none;
      keepcursor(e);
      if (acted == actionresult::refused) {
        e.con.soundbell();
        e.notes.put(notekind::refusal, " no result to store ", " no result ");
        return false;
      }
      // A field without an action takes Enter as Tab.
      return acted == actionresult::done || handlekey(e, keyevent::of(keykind::tab));
    }
    case keykind::ins:
      toggleinsmode(e.db);
      showinsmode(e.db, e.con);
      return true;
    case keykind::esc:
      return true;
    case keykind::fkey:
      if (k.payload == 5) return plotkey(e);
      return k.payload == 10 && !badvalue(e);
    default:
      // The rest move the cursor, or have no rule.
      return movekey(e, k);
  }
}

bool pastetext(engine& e, std::string_view text) {
  const auto f = activeinput(e.db);
  if (!f) return false;
  for (const char c : text) {
    if (!typeat(e, *f, keyevent::character(static_cast<std::uint8_t>(c)))) break;
    // The last cell takes the last character: a paste never leaves its field.
    if (e.con.getcursor().col >= lastcol(*f)) break;
    movecursor(e, 1);
  }
  return true;
}

void toggleinsmode(formdb& db) {
  if (!db.insmode()) {
    db.recordinsmode();
    return;
  }
  // A form file may bring more than one insmode record; the key must still
  // switch to overwrite.
  while (db.removeinsmode()) {
  }
}

}  // namespace quintaro
