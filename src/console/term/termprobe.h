#pragma once

#include <string>

namespace quintaro {

// Whether the terminal type `name` is one the program can drive: known to
// the terminal database, not a generic or hard-copy type, and able to move
// the cursor. Otherwise false with a one-line reason.
bool probeterminal(const char* name, std::string& failure);

}  // namespace quintaro
