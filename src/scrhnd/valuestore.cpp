/*
 * Keeps the fields' texts and the active field as records in the form database, and guards every
 * change of active field. A move goes through setactfield, which first asks badvalue whether the
 * text being left parses for its type.
 */
#include "scrhnd/valuestore.h"

#include <utility>

#include "numbers/parsereal.h"
#include "text/integers.h"

namespace quintaro {

std::string fieldtext(const formdb& db, std::string_view name) {
  return std::string(db.textof(name).value_or(std::string_view{}));
}

void storevalue(formdb& db, std::string_view name, std::string text) {
  // The name may point into a record that the removal below deletes.
  fieldname owned(name);
  // Removing first leaves the field with one value record at most.
  db.removevalues(owned);
  if (!text.empty()) db.recordvalue(std::move(owned), std::move(text));
}

bool typeok(fieldtype type, std::string_view text) noexcept {
  switch (type) {
    case fieldtype::str:
      return true;
    case fieldtype::int_:
      return parseint(text).has_value();
    case fieldtype::real:
      return parsereal(text).has_value();
  }
  return false;
}

void notewhy(engine& e, fieldtype type) {
  if (type == fieldtype::int_)
    e.notes.put(notekind::refusal, " not a whole number from -32767 to 32767 ",
                " not a whole number ");
  else
    e.notes.put(notekind::refusal, " not a number ");
}

// A field without a value record passes, so an emptied field can be left whatever its type.
bool badvalue(engine& e) {
  const auto f = e.db.activefieldrecord();
  if (!f) return false;
  const auto text = e.db.textof(f->name);
  if (!text) return false;
  if (typeok(f->type, *text)) return false;
  e.con.soundbell();
  notewhy(e, f->type);
  return true;
}

bool setactfield(engine& e, std::string_view name) {
  if (badvalue(e)) return false;
  // The name may be the active field's own, which the removal deletes.
  fieldname owned(name);
  // The old record goes before the new one is added, so one field at most is active.
  e.db.removeactfields();
  e.db.recordactfield(std::move(owned));
  return true;
}

}  // namespace quintaro
