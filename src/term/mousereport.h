#pragma once

#include <optional>
#include <string_view>

namespace quintaro {

// A mouse report, consumed whole by the parser and handed to its hook.
struct mousereport {
  int buttons = 0;  // as the terminal codes them: bits 0-1 button, 4 shift, 8 alt, 16 ctrl,
                    // 32 motion, 64 wheel
  int row = 0;      // screen cell, from 0
  int col = 0;
  bool release = false;
};

// The report a whole escape sequence is, in xterm's X10 or SGR form.
std::optional<mousereport> mousereportof(std::string_view seq);

}  // namespace quintaro
