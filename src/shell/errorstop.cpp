#include "shell/errorstop.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/runerror.h"
#include "text/integers.h"

namespace quintaro {

namespace {

constexpr int defaultmessagerow = 22;
constexpr std::uint8_t plainattr = 0x07;
constexpr std::uint8_t brightattr = 0x0F;
constexpr std::string_view prompt = "Press the SPACE bar";

// A row of the band: the text on the whole width, in one attribute.
void writeband(console& con, int row, int width, std::string_view text) {
  con.writefield(row, 0, width, text, brightattr);
}

// The text in lines of at most `width`, broken at blanks where it can.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace

void errorstop(console& con, int number) {
  const int cursorrow = con.cursoronscreen().row;
  // The stop stays inside the rows and columns the form used, so that a
  // terminal that fits the form shows it: down to the current window's
  // bottom line, across its width.
  int lastrow = screen::rows - 1;
  if (const auto bottom = con.lastrow()) lastrow = std::min(lastrow, std::max(*bottom, 1));
  int width = screen::cols;
  if (const auto right = con.lastcol()) width = std::clamp(*right + 1, 1, screen::cols);
  con.openwindow(errorwindownumber, plainattr, 0, 0, 0, screen::rows, screen::cols);

  std::string line = formatint(number);
  if (line.size() < 4) line.insert(0, 4 - line.size(), ' ');
  line += ' ';
  line += errordescription(number);
  // As wide as the window: on its row; narrower: wrapped on the bottom rows.
  const std::vector<std::string> lines = wrapped(line, static_cast<std::size_t>(width));
  const int count = static_cast<int>(lines.size());
  const int messagerow =
      count == 1 ? std::min(defaultmessagerow, lastrow) : std::max(0, lastrow - count + 1);
  const int messageend = std::min(messagerow + count - 1, screen::rows - 1);
  for (int i = 0; messagerow + i <= messageend; ++i)
    writeband(con, messagerow + i, width, lines[static_cast<std::size_t>(i)]);

  // Below the cursor, but never over the message nor off the screen.
  int promptrow = cursorrow + 1;
  if ((promptrow >= messagerow && promptrow <= messageend) || promptrow > lastrow)
    promptrow = messageend < lastrow ? messageend + 1 : std::max(0, messagerow - 1);
  writeband(con, promptrow, width, prompt);
  con.setcursor(promptrow, std::min(static_cast<int>(prompt.size()), width - 1));

  con.discardkeys();
  if (con.getkeybyte() == std::uint8_t{0}) con.getkeybyte();  // an extended key is taken whole

  con.writenewline("Program interrupted");
  con.show();
}

}  // namespace quintaro
