#pragma once

#include "console/console.h"

namespace quintaro {

inline constexpr int errorwindownumber = 127;

// The run-time error stop: a whole-screen window with the error's number and
// description on row 22, "Press the SPACE bar", one key, then "Program
// interrupted". Both rows are one band across the width of the window the
// error came from; a message wider than that window is wrapped on its
// bottom rows, so that a terminal that fits the form shows the stop. The
// caller ends the program afterwards.
void errorstop(console& con, int number);

}  // namespace quintaro
