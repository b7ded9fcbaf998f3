#include "term/termstyle.h"

#include <array>

namespace quintaro {

namespace {

// Brightness of the 16 PC colours (the VGA palette, weighted as the eye
// sees it), to decide which cells were highlighted on a PC.
constexpr std::array<int, 16> brightness = [] {
  constexpr int rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                              {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                              {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                              {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  std::array<int, 16> b{};
  for (int i = 0; i < 16; ++i) b[i] = 299 * rgb[i][0] + 587 * rgb[i][1] + 114 * rgb[i][2];
  return b;
}();

}  // namespace

colourmode choosecolourmode(int colours, int pairs) noexcept {
  if (colours >= 16 && pairs >= 64) return colourmode::sixteen;
  if (colours >= 8 && pairs >= 8) return colourmode::eight;
  return colourmode::mono;
}

int ansicolour(int pccolour) noexcept {
  // The PC counts blue, green, red from the low bit; ANSI red, green, blue.
  return ((pccolour & 1) << 2) | (pccolour & 2) | ((pccolour & 4) >> 2);
}

cellstyle stylefor(std::uint8_t attr, colourmode mode) noexcept {
  const int fg = attr & 0x0f;
  const int bg = (attr >> 4) & 0x07;
  cellstyle s;
  s.blink = (attr & 0x80) != 0;
  s.hidden = fg == bg;
  switch (mode) {
    case colourmode::sixteen:
      s.fg = ansicolour(fg & 7) + (fg & 8);
      s.bg = ansicolour(bg);
      break;
    case colourmode::eight:
      s.fg = ansicolour(fg & 7);
      s.bg = ansicolour(bg);
      s.bold = (fg & 8) != 0;
      break;
    case colourmode::mono:
      s.bold = (fg & 8) != 0;
      // A hidden character on a coloured background was a solid bar.
      s.reverse = brightness[bg] > brightness[fg] || (s.hidden && bg != 0);
      break;
  }
  return s;
}

cellstyle terminalstylefor(std::uint8_t attr) noexcept {
  const int fg = attr & 0x0f;
  const int bg = (attr >> 4) & 0x07;
  cellstyle s;
  s.hidden = fg == bg;
  s.bold = (fg & 8) != 0;
  s.underline = brightness[bg] > brightness[fg];
  return s;
}

std::optional<cellstyle> markedstyle(const cellstyle& field, termtheme theme) noexcept {
  if (theme != termtheme::terminal) return std::nullopt;
  cellstyle s = field;
  s.reverse = true;
  s.underline = false;
  return s;
}

cellstyle cursorcellstyle(const cellstyle& field, colourmode mode, termtheme theme) noexcept {
  cellstyle s = field;
  s.hidden = false;
  if (theme == termtheme::classic && mode != colourmode::mono) {
    s.fg = 0;
    s.bg = mode == colourmode::sixteen ? 8 : 4;
    s.bold = s.reverse = s.underline = false;
    return s;
  }
  s.underline = s.bold = true;
  return s;
}

}  // namespace quintaro
