#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/screen.h"
#include "term/termcaps.h"
#include "term/termglyph.h"
#include "term/termlayout.h"
#include "term/termstyle.h"

namespace quintaro {

// The PC screen drawn on the terminal: the cells that changed since the
// last update turned straight into the terminal's own sequences, with the
// shortest cursor moves between them, in one buffer and one write, which
// waits for a terminal that falls behind. An update that could not be
// written whole leaves the terminal unknown: the next one draws every cell.
// The used part of the screen (the form's window) stands centred in a
// larger terminal; cells that look empty are never painted and keep the
// terminal's own colours. The cell under the cursor is drawn apart
// (cursorcellstyle), so that it shows with any cursor the terminal draws
// over it; in a theme that marks it, so is the active field the screen
// names. A terminal too small for the used part shows a notice naming both
// sizes instead.
class termoutput {
 public:
  termoutput() = default;
  termoutput(const termoutput&) = delete;
  termoutput& operator=(const termoutput&) = delete;

  // For the terminal described by `caps`, in the locale's character set,
  // in `theme`.
  void setup(const termcaps& caps, termtheme theme = termtheme::classic);
  // Where updates are written (standard output unless said), and what makes
  // a write that waits for the terminal give up.
  void writeto(int fd, int stopfd) noexcept {
    fd_ = fd;
    stopfd_ = stopfd;
  }
  // The terminal's size now.
  void resize(extent terminal);
  // Bytes that go out in front of the next update (modes switched on).
  void prefix(std::string_view bytes) { out_ += bytes; }
  // Whether bytes wait for the next update; and forgetting them.
  bool holding() const noexcept { return !out_.empty(); }
  void drop() noexcept { out_.clear(); }

  // The strings that give the cursor its two shapes; while `held`, none is
  // sent and the terminal's cursor keeps its shape.
  void setshapes(std::string block, std::string line);
  void holdshapes() noexcept { shapesheld_ = true; }

  // Brings the screen, with the cursor at `cursor` in `shape`, to the
  // terminal in one write.
  void present(const screen& shown, screenpos cursor, cursorshape shape);
  // The terminal's picture, colours and cursor are unknown (start, resume,
  // resize): the next update clears it and draws every cell.
  void invalidate() noexcept { repaintall_ = true; }
  bool invalid() const noexcept { return repaintall_; }
  // Where the screen's top-left cell stands on the terminal; none while the
  // size notice stands in its place.
  std::optional<screenpos> origin() const noexcept;

  void bell();
  // The errno of a write that failed for good (EIO, ENXIO, EPIPE: the
  // terminal hung up, though its input may still be read); 0: none.
  int hungup() const noexcept { return hungup_; }
  // What moves the cursor to where the shell's output goes on afterwards:
  // the bottom-left corner, unless the terminal has a screen of its own
  // for the program.
  std::string parking() const;

 private:
  // The video state the terminal is in. -1: the terminal's own colour;
  // unknown: -2 (colours), -1 (line drawing).
  struct pen {
    std::int8_t fg = -1;
    std::int8_t bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    std::int8_t acs = 0;
    // Bytes without padding, compared at once: every changed cell asks.
    friend bool operator==(const pen& a, const pen& b) noexcept {
      return std::memcmp(&a, &b, sizeof(pen)) == 0;
    }
  };
  static_assert(std::has_unique_object_representations_v<pen>);

  void redraw(const screen& shown, extent placed);
  void drawnotice(extent need);
  // A cell at screen coordinates: the next of a run at once, else by
  // placecell, which moves to the terminal's row and column first.
  enum class look : std::uint8_t { plain, marked, cursor };
  void putcell(int row, int col, const cell& c, look l = look::plain);
  // How the cell at screen coordinates is drawn, the cursor's aside.
  look lookat(int row, int col) const noexcept {
    return marked_ && row == marked_->row && col >= marked_->col &&
                   col < marked_->col + marked_->length
               ? look::marked
               : look::plain;
  }
  // The marked field's cells drawn again where the mark moved.
  void remark(const screen& shown, screenpos cursor);
  void placecell(int r, int k, const pen& want, const cell& c);
  void topen(const pen& want);
  void moveto(int row, int col);
  // The sequence that sets colour `c` (0-15) as foreground or background.
  const std::string& colourstring(bool background, int c);
  // A way along one row, by its size.
  struct hway {
    std::size_t size = 0;
    enum kind : std::uint8_t {
      none,  // the terminal has none
      same,
      hpa,
      forward,
      back,
      backspaces,
      cr,
      overwrite,    // the cells in between written again
      croverwrite,  // a CR, then the cells up to the place
    } how = none;
  };
  // The cheapest way along terminal row `row` from column `from` to `to`.
  hway cheapest(int row, int from, int to) const;
  void emit(hway h, int row, int from, int to);
  void clearscreen();
  void write();

  const pen& penof(const cell& c) const noexcept;
  std::string_view bytesof(const cell& c) const noexcept;

  termcaps caps_;
  colourmode colours_ = colourmode::mono;
  std::array<cellstyle, 256> styles_{};
  std::array<std::array<pen, 2>, 256> pens_{};  // by attribute, then line drawing
  std::array<std::array<pen, 2>, 256> markedpens_{}, cursorpens_{}, markedcursorpens_{};
  bool marks_ = false;  // the theme marks the active field
  std::array<std::string, 256> glyphbytes_{};
  std::array<bool, 256> linedraw_{};
  std::array<std::string, 16> fgcache_{}, bgcache_{};
  std::uint32_t coloursmade_ = 0;  // bit c: fgcache_[c] made; bit 16 + c: bgcache_[c]
  pen aftersgr0_{};

  extent terminal_{24, 80};
  screen last_;            // what the terminal shows of the PC screen
  bool havelast_ = false;  // false: draw every cell
  bool repaintall_ = true;
  extent placed_{};               // the part of the screen the terminal shows
  screenpos origin_{};            // where that part stands on the terminal
  std::optional<extent> notice_;  // the terminal size the notice was drawn for
  extent noticeneed_{};

  std::optional<pen> pen_;  // none: unknown
  bool cursorknown_ = false;
  int row_ = 0, col_ = 0;  // the terminal's cursor, when known
  int cursorvisible_ = -1;
  std::optional<cursorshape> shape_;
  std::string blockcursor_, linecursor_;
  bool shapesheld_ = false;
  int hungup_ = 0;
  // The cell drawn apart for the cursor, in screen coordinates.
  std::optional<screenpos> apart_;
  // The active field drawn apart, where the theme marks it.
  std::optional<screenspan> marked_;

  paramcap cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_;

  std::string out_;
  int fd_ = 1;
  int stopfd_ = -1;
};

}  // namespace quintaro
