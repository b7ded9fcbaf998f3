#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "formdb/formdb.h"
#include "scrhnd/changedfields.h"
#include "scrhnd/framenotes.h"

namespace quintaro {

// What the repaint knows of its last passes: whether the fixed texts stand
// on the screen as a whole pass wrote them, for the window opening, the
// current window and the numbers of records counted here.
struct repaintmemo {
  bool textsshown = false;
  std::uint32_t opening = 0;
  int window = 0;
  std::size_t fields = 0, txtfields = 0;
  // Whether no fixed text shares a cell with a field or another fixed
  // text, for `fields` and `txtfields` records; unknown until asked.
  std::optional<bool> textsapart;
};

// What the operations of the form engine work on: the form database, which
// holds all state, and the console they draw on.
struct engine {
  formdb& db;
  console& con;
  repaintmemo painted{};
  // The fields the next repaint writes.
  changedfields changes{};
  // What the bottom frame line says, shown with each pass of the main loop.
  framenotes notes{};
  // The input field typed into last, which the plot key plots against.
  std::optional<std::string> lasttyped{};
};

}  // namespace quintaro
