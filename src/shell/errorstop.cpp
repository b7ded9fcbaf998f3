#include "shell/errorstop.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/runerror.h"
#include "text/integers.h"

namespace quintaro {

namespace {

constexpr int defaultmessagerow = 22;
constexpr std::uint8_t plainattr = 0x07;
constexpr std::uint8_t brightattr = 0x0F;

void writebright(console& con, int row, std::string_view text) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), screen::cols));
  con.paintfield(row, 0, length, brightattr);
  con.writefield(row, 0, length, text);
}

}  // namespace

void errorstop(console& con, int number) {
  const int cursorrow = con.cursoronscreen().row;
  // The stop stays inside the rows the form used, so that a terminal that
  // fits the form shows it: down to the current window's bottom line.
  int lastrow = screen::rows - 1;
  if (const auto bottom = con.lastrow()) lastrow = std::min(lastrow, std::max(*bottom, 1));
  const int messagerow = std::min(defaultmessagerow, lastrow);
  con.openwindow(errorwindownumber, plainattr, 0, 0, 0, screen::rows, screen::cols);

  std::string line = formatint(number);
  if (line.size() < 4) line.insert(0, 4 - line.size(), ' ');
  line += ' ';
  line += errordescription(number);
  writebright(con, messagerow, line);

  // Below the cursor, but never over the message nor off the screen.
  int promptrow = cursorrow + 1;
  if (promptrow == messagerow || promptrow > lastrow)
    promptrow = messagerow < lastrow ? messagerow + 1 : messagerow - 1;
  static constexpr std::string_view prompt = "Press the SPACE bar";
  writebright(con, promptrow, prompt);
  con.setcursor(promptrow, static_cast<int>(prompt.size()));

  con.discardkeys();
  if (con.getkeybyte() == std::uint8_t{0}) con.getkeybyte();  // an extended key is taken whole

  con.writenewline("Program interrupted");
  con.show();
}

}  // namespace quintaro
