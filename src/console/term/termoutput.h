#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/screen.h"
#include "console/term/termglyph.h"
#include "console/term/termlayout.h"
#include "console/term/termstyle.h"

namespace quintaro {

// The PC screen drawn on the terminal the library has set up: only the
// cells that changed since the last update, in the terminal's colours and
// glyphs, or a notice naming the size needed when the terminal is too small.
class termoutput {
 public:
  termoutput() = default;
  termoutput(const termoutput&) = delete;
  termoutput& operator=(const termoutput&) = delete;

  // Chooses colours and glyphs for the terminal the library has set up.
  void setup();

  // Brings the screen, with the cursor at `cursor`, to the terminal in one
  // update.
  void present(const screen& shown, screenpos cursor);
  // The terminal's picture is unknown (start, resume, resize): the next
  // update clears it and draws every cell.
  void invalidate() noexcept { repaintall_ = true; }
  bool invalid() const noexcept { return repaintall_; }
  // The terminal's cursor visibility is unknown (after a resume).
  void forgetcursor() noexcept { cursorvisible_ = -1; }
  // Whether the size notice stands in place of the screen.
  bool noticeshown() const noexcept { return notice_.has_value(); }

  void bell();

 private:
  void drawcell(int row, int col, const cell& c);
  void shownotice(extent need, extent terminal);
  int pairof(std::uint8_t attr);
  void setcursorvisible(bool visible);

  colourmode colours_ = colourmode::mono;
  pairtable pairs_{0};
  std::array<int, 256> pairbyattr_{};  // -1: not looked up yet
  std::array<cellstyle, 256> styles_{};
  glyphset glyphs_{};

  screen last_;                   // what the terminal shows of the PC screen
  bool havelast_ = false;         // false: draw every cell
  bool repaintall_ = true;        // the terminal's own picture is unknown: clear it
  std::optional<extent> notice_;  // the size the notice was drawn for
  extent noticeneed_{};
  int cursorvisible_ = -1;
};

}  // namespace quintaro
