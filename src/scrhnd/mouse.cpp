#include "scrhnd/mouse.h"

#include <string>

#include "scrhnd/valuestore.h"

namespace quintaro {

bool handleclick(engine& e, windowpos at) {
  for (const rec::field& f : e.db.fields()) {
    if (f.row != at.row || at.col < f.col || at.col >= f.col + f.length) continue;
    const std::string name = f.name;  // setactfield changes the records
    if (e.db.activefield() != name && !setactfield(e, name)) return false;
    e.con.setcursor(at.row, at.col);
    return true;
  }
  return false;
}

}  // namespace quintaro
