#pragma once

#include <string>
#include <string_view>

#include "scrhnd/engine.h"
#include "scrhnd/status/formconsole.h"

// A small form on the memory console, for the form engine's tests.
namespace quintaro::testing {

struct formrig : formconsole {
  engine e{db, con};

  // Makes a field active with the cursor at `col` of its row.
  void standon(const std::string& name, int col) { standon(name, db.fieldof(name)->row, col); }
  // Makes a field active with the cursor on any cell.
  void standon(const std::string& name, int row, int col) {
    db.removeactfields();
    db.recordactfield(name);
    con.setcursor(row, col);
  }
  std::string activename() const { return std::string(db.activefield().value_or("<none>")); }

  std::string value(std::string_view name) const {
    const auto t = db.textof(name);
    return t ? std::string(*t) : "<none>";
  }
};

}  // namespace quintaro::testing
