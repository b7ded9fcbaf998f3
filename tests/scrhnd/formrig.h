#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "formdb/formdb.h"
#include "scrhnd/engine.h"
#include "support/memorybackend.h"

// A small form on the memory console, for the form engine's tests.
namespace quintaro::testing {

struct formrig {
  formdb db;
  memorybackend mb;
  console con{mb};
  engine e{db, con};

  void size(int rows, int cols) {
    db.add({rec::windowsize{static_cast<std::int16_t>(rows), static_cast<std::int16_t>(cols)}});
  }
  void field(std::string name, fieldtype type, int row, int col, int length) {
    db.add({rec::field{std::move(name), type, static_cast<std::int16_t>(row),
                       static_cast<std::int16_t>(col), static_cast<std::int16_t>(length)}});
  }
  void text(int row, int col, int length, std::string text) {
    db.add({rec::txtfield{static_cast<std::int16_t>(row), static_cast<std::int16_t>(col),
                          static_cast<std::int16_t>(length), std::move(text)}});
  }

  // Opens a bare form window 81, framed, at the screen's top left.
  void openform(int rows, int cols) {
    con.openwindow(81, 0x17, 0x42, "", 0, 0, rows + 3, cols + 3);
  }

  // Screen cells of window `number`'s inner area, from (row, col) on.
  std::string cells(int row, int col, int n, int number = 81) const {
    const auto a = con.innerarea(number);
    if (!a) return "<no window>";
    return con.display()
        .rowtext(a->top + row)
        .substr(static_cast<std::size_t>(a->left + col), static_cast<std::size_t>(n));
  }
  std::uint8_t attr(int row, int col, int number = 81) const {
    const auto a = con.innerarea(number);
    return a ? con.display().at(a->top + row, a->left + col).attr : 0;
  }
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
