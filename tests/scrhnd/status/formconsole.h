#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "console/console.h"
#include "formdb/formdb.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

// A form database and the memory console, without the engine: what the
// status line's tests need, and what the engine's tests build on.
namespace quintaro::testing {

struct formconsole {
  formdb db;
  memorybackend mb;
  console con{mb};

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
  void openform(int rows, int cols) { con.openwindow(81, 0x17, 0x42, 0, 0, rows + 3, cols + 3); }

  struct fieldspec {
    const char* name;
    fieldtype type;
    int row, col, length;
  };
  // A form of these fields, its window open, the status line off.
  void openwith(int rows, int cols, std::initializer_list<fieldspec> fields) {
    size(rows, cols);
    for (const fieldspec& f : fields) field(f.name, f.type, f.row, f.col, f.length);
    openform(rows, cols);
    db.setstatusmode("off");
  }

  // Screen cells of window `number`'s inner area, from (row, col) on.
  std::string cells(int row, int col, int n, int number = 81) const {
    const auto a = testing::innerarea(con, number);
    if (!a) return "<no window>";
    return testing::rowtext(testing::display(con), a->top + row)
        .substr(static_cast<std::size_t>(a->left + col), static_cast<std::size_t>(n));
  }
  std::uint8_t attr(int row, int col, int number = 81) const {
    const auto a = testing::innerarea(con, number);
    return a ? testing::display(con).at(a->top + row, a->left + col).attr : 0;
  }
};

}  // namespace quintaro::testing
