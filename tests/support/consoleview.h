#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/screen.h"

// What the console holds, as the tests look at it: the screen model and
// where its windows are. The program asks neither.
namespace quintaro::testing {

struct consoleview {
  static const screen& display(const console& con) noexcept { return con.screen_; }
  static std::optional<console::area> innerarea(const console& con, int number) noexcept {
    if (number < 1 || number > console::maxwindow || !con.windows_[number]) return std::nullopt;
    return con.windows_[number]->inner;
  }
};

// The console's screen model.
inline const screen& display(const console& con) noexcept {
  return consoleview::display(con);
}
// The inner area of a window in screen coordinates; none for a window not open.
inline std::optional<console::area> innerarea(const console& con, int number) noexcept {
  return consoleview::innerarea(con, number);
}
// The characters of one row of a screen.
inline std::string rowtext(const screen& s, int row) {
  std::string text(screen::cols, ' ');
  for (int c = 0; c < screen::cols; ++c)
    text[static_cast<std::size_t>(c)] = static_cast<char>(s.at(row, c).ch);
  return text;
}

}  // namespace quintaro::testing
