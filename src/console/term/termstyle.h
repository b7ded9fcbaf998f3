#pragma once

#include <array>
#include <cstdint>

namespace quintaro {

// How many colours the terminal can show the PC attributes with.
enum class colourmode {
  sixteen,  // 16 foreground colours, 8 backgrounds
  eight,    // 8 colours; bright foregrounds become bold
  mono,     // no colour; highlighted cells become reverse video
};

// From the terminal's colour count and colour pair count (0 when it has no
// colour). Eight colours need 64 pairs, sixteen 128; with fewer the table
// may run out of pairs and falls back (see pairtable).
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
  friend bool operator==(const cellstyle&, const cellstyle&) = default;
};

cellstyle stylefor(std::uint8_t attr, colourmode mode) noexcept;

// The terminal colour (ANSI order: red is 1, blue 4) of a PC colour 0-7.
int ansicolour(int pccolour) noexcept;

// Colour pairs handed out as the screen needs them. Pair 0 is the
// terminal's own default and is never used. When every pair the terminal
// has is taken, a new combination gets the closest pair already made: the
// same background if there is one.
class pairtable {
 public:
  explicit pairtable(int terminalpairs) noexcept;

  struct result {
    int pair = 0;
    bool isnew = false;  // the caller must define it (init_pair)
  };
  result find(int fg, int bg) noexcept;
  int used() const noexcept { return used_; }

 private:
  static constexpr int combinations = 16 * 8;
  std::array<int, combinations> pairs_{};  // 0: none yet
  int capacity_;
  int used_ = 0;
};

}  // namespace quintaro
