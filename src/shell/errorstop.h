#pragma once

#include "console/console.h"

namespace quintaro {

inline constexpr int errorwindownumber = 127;

// The run-time error stop: a whole-screen window with the error's number and
// description on row 22, "Press the SPACE bar", one key, then "Program
// interrupted". The caller ends the program afterwards.
void errorstop(console& con, int number);

}  // namespace quintaro
