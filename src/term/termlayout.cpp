#include "term/termlayout.h"

#include <algorithm>
#include <string_view>

namespace quintaro {

namespace {

// Words of a text, greedily filled into lines of at most `width`; a word
// longer than the width is cut.
std::vector<std::string> wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  const auto w = static_cast<std::size_t>(width);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    if (word.size() > w) word = word.substr(0, w);
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extent usedextent(const screen& s, screenpos cursor) noexcept {
  extent e{cursor.row + 1, cursor.col + 1};
  // From the bottom right: each row only needs looking at right of the
  // widest one found so far, so a framed form takes a row or two.
  bool rowfound = false;
  for (int r = screen::rows - 1; r >= 0; --r) {
    for (int c = screen::cols - 1; c >= e.cols || (!rowfound && c >= 0); --c) {
      if (looksempty(s.at(r, c))) continue;
      if (!rowfound) e.rows = std::max(e.rows, r + 1);
      rowfound = true;
      e.cols = std::max(e.cols, c + 1);
      break;
    }
    if (e.cols == screen::cols && rowfound) break;
  }
  return e;
}

bool fitsin(extent need, extent terminal) noexcept {
  return need.rows <= terminal.rows && need.cols <= terminal.cols;
}

std::vector<noticeline> sizenotice(extent need, extent terminal) {
  std::vector<noticeline> placed;
  if (terminal.rows <= 0 || terminal.cols <= 0) return placed;
  const std::string text = "The terminal is " + std::to_string(terminal.cols) + "x" +
                           std::to_string(terminal.rows) + "; this form needs " +
                           std::to_string(need.cols) + "x" + std::to_string(need.rows);
  std::vector<std::string> lines = wrap(text, terminal.cols);
  if (static_cast<int>(lines.size()) > terminal.rows)
    lines.resize(static_cast<std::size_t>(terminal.rows));
  const int top = (terminal.rows - static_cast<int>(lines.size())) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int len = static_cast<int>(lines[i].size());
    placed.push_back({top + static_cast<int>(i), (terminal.cols - len) / 2, lines[i]});
  }
  return placed;
}

}  // namespace quintaro
