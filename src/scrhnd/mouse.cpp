/*
 * Turns a click into a cursor move, first making the covering field active when it is another one.
 */
#include "scrhnd/mouse.h"

#include "scrhnd/valuestore.h"

namespace quintaro {

bool handleclick(engine& e, windowpos at) {
  const auto f = e.db.fieldcovering(at.row, at.col);
  if (!f) return false;
  if (e.db.activefield() != f->name && !setactfield(e, f->name)) return false;
  e.con.setcursor(at.row, at.col);
  return true;
}

}  // namespace quintaro
