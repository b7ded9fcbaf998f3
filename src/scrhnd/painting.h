#pragma once

#include "calc/calcvalue.h"
#include "scrhnd/engine.h"

namespace quintaro {

inline constexpr int formwindownumber = 81;

// Opens the form window (and with "on" the status window above it); false
// without a windowsize record or for a mode other than "off" and "on".
bool openformwindow(engine& e, statusmode mode);
// The date and time that the clock fields show now, from one reading.
clockface readclock(console& con);
// Paints one field; false when it has no text to show (an input field
// without one keeps what the editor last wrote).
bool showfield(engine& e, const rec::field& f, const calcinputs& in);
bool showfield(engine& e, const rec::field& f, const clockface& now);
// Paints every field and fixed text, stopping once a key is waiting.
void showfields(engine& e);
// Writes one fixed text.
void showtxtfield(engine& e, const rec::txtfield& t);

}  // namespace quintaro
