#pragma once

#include <cstdint>
#include <optional>

namespace quintaro {

// How many colours the terminal can show the PC attributes with.
enum class colourmode {
  sixteen,  // 16 foreground colours, 8 backgrounds
  eight,    // 8 colours; bright foregrounds become bold
  mono,     // no colour; highlighted cells become reverse video
};

// How the PC attributes look on the terminal: `classic`, in their own
// colours (as far as the terminal has them); `terminal`, in the terminal's
// own colours with bold, underline and reverse only.
enum class termtheme : std::uint8_t { classic, terminal };

// From the terminal's colour count and colour pair count (0 when it has no
// colour), as its database entry gives them.
colourmode choosecolourmode(int colours, int pairs) noexcept;

// How one PC attribute byte is drawn: terminal colour numbers (ANSI order,
// -1 in mono mode) and video attributes.
struct cellstyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  // The foreground is the background: the character cannot be seen, so a
  // blank is drawn instead (which also keeps it hidden without colour).
  bool hidden = false;
  bool underline = false;
  friend bool operator==(const cellstyle&, const cellstyle&) = default;
};

cellstyle stylefor(std::uint8_t attr, colourmode mode) noexcept;
// In the `terminal` theme: the terminal's own colours; bright characters
// bold, highlighted cells (the fields) underlined.
cellstyle terminalstylefor(std::uint8_t attr) noexcept;

// The active field's cells where the theme marks them (`terminal`:
// reversed, not underlined); none where the cursor's cell alone marks it.
std::optional<cellstyle> markedstyle(const cellstyle& field, termtheme theme) noexcept;

// The cell under the cursor, set apart from its field's `field` look with
// any cursor the terminal draws over it. In colour and the `classic` theme
// a pair of its own: black on dark grey (on blue with eight colours), whose
// background differs from the field's background and foreground and whose
// inverse, which a block cursor shows, differs too. Otherwise underline
// and bold on the field's look, which show whether or not a block cursor
// inverts the cell.
cellstyle cursorcellstyle(const cellstyle& field, colourmode mode, termtheme theme) noexcept;

// The terminal colour (ANSI order: red is 1, blue 4) of a PC colour 0-7.
int ansicolour(int pccolour) noexcept;

}  // namespace quintaro
