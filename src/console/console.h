#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/keyqueue.h"
#include "console/screen.h"

namespace quintaro {

namespace testing {
struct consoleview;
}

// Row and column inside the current window's inner area.
struct windowpos {
  int row = 0;
  int col = 0;
  friend bool operator==(const windowpos&, const windowpos&) = default;
};

// The console: the PC text screen with numbered windows, the keyboard byte
// queue and the clock, over a backend. Errors throw runerror.
class console {
 public:
  static constexpr int maxwindow = 127;

  explicit console(backend& driver);

  // Frames are single lines in `frameattr` (0: no frame); the inner area is
  // cleared in `screenattr`, the window becomes current, its cursor goes to 0,0.
  void openwindow(int number, std::uint8_t screenattr, std::uint8_t frameattr, int row, int col,
                  int height, int width);
  void selectwindow(int number);
  int currentwindow() const noexcept { return current_; }
  // How many windows were opened so far: an opened window starts blank.
  std::uint32_t openings() const noexcept { return openings_; }

  void setcursor(int row, int col);
  windowpos getcursor() const noexcept;
  // The cursor's shape on the whole screen.
  void setcursorshape(cursorshape s) noexcept { screen_.setshape(s); }
  // Names the active field's cells (row, col, length in the current
  // window), which a display may mark; none after `unmark` or a new window.
  void markfield(int row, int col, int length);
  void unmark() noexcept { screen_.setmarked(std::nullopt); }

  // Characters only: the first `length` characters of the text, then blanks.
  void writefield(int row, int col, int length, std::string_view text);
  // Attributes only.
  void paintfield(int row, int col, int length, std::uint8_t attr);
  // Both at once: the text, cut or padded, in the attribute.
  void writefield(int row, int col, int length, std::string_view text, std::uint8_t attr);
  // The characters of `length` cells from (row, col).
  std::string readfield(int row, int col, int length) const;

  // Shows a short text on the top line of the current window's frame, at
  // its right end, over the frame only; `clearnote` puts the frame back.
  // Nothing shows on a window without a frame or too narrow for the text.
  void shownote(std::string_view text);
  void clearnote() noexcept;
  // The same on the bottom line of the frame, for a mark that stays: an
  // empty text shows none.
  void showmark(std::string_view text);
  void clearmark() noexcept;
  // A note on the bottom line of the frame at its left end, never over the
  // mark: nothing shows where it does not fit in `footroom` cells.
  void showfootnote(std::string_view text);
  void clearfootnote() noexcept;
  int footroom() const noexcept;

  // Puts a text (code page 437) on the system clipboard with the next
  // update; false when the display cannot take it.
  bool copytoclipboard(std::string_view text) { return driver_->copytoclipboard(text); }

  // The next key byte, waiting for one. Ctrl-Z (26) has no result; Ctrl-P (16) is skipped.
  std::optional<std::uint8_t> getkeybyte();
  // Whether a key is waiting; takes none. A click counts as a key.
  bool keywaiting() { return input_.keywaiting(); }
  // Takes the paste that is next: its text.
  std::optional<std::string> takepaste() { return input_.takepaste(); }
  // Takes a Ctrl-Ins that is next, the request to copy: whether there was one.
  bool takecopyrequest() { return input_.takecopyrequest(); }
  // Whether the next input is a mouse click.
  bool clickwaiting() { return input_.clickwaiting(); }
  // Takes the click that is next: the clicked cell in the current window's
  // inner area, none when it lies outside.
  std::optional<windowpos> takeclick();
  // One bell; every waiting key is discarded.
  void soundbell();
  // Every waiting key is discarded, without a bell.
  void discardkeys() { input_.discard(); }

  // One reading of the clock.
  clockreading now() { return driver_->now(); }

  // Nothing is waiting: bring the screen to the display and rest until a key
  // arrives or the clock may show something new.
  void idle();
  // The idle waits that follow end by `until` at the latest (none: no end).
  void wakeby(std::optional<std::chrono::steady_clock::time_point> until) {
    driver_->wakeby(until);
  }

  // Brings the screen to the display at once.
  void show() { driver_->show(screen_, cursoronscreen()); }

  // Writes a text on the line below the cursor of the current window (the
  // last line when the cursor is on it) and puts the cursor there.
  void writenewline(std::string_view text);

  screenpos cursoronscreen() const noexcept;
  // The screen row of the current window's last line (its frame's bottom
  // line when it has one); none without a window.
  std::optional<int> lastrow() const noexcept;
  // The screen column of the current window's right edge (its frame's
  // when it has one); none without a window.
  std::optional<int> lastcol() const noexcept;

  // The inner area of a window in screen coordinates.
  struct area {
    int top, left, height, width;
  };

 private:
  // The tests' look at the screen model and the windows (tests/support).
  friend struct testing::consoleview;

  struct window {
    std::uint8_t screenattr = 0x07;
    bool framed = false;
    area inner{};
    windowpos cursor{};
  };

  const window& current() const;
  window& current();
  void checkspan(int row, int col, int length) const;

  backend* driver_;
  screen screen_;
  std::array<std::optional<window>, maxwindow + 1> windows_{};
  int current_ = 0;
  std::uint32_t openings_ = 0;
  keyqueue input_;
  struct note {
    int row, col;
    std::string covered;  // the frame's characters under the note
    std::string text;
  };
  void putnote(std::optional<note>& slot, int row, std::string_view text);
  void putnoteat(std::optional<note>& slot, int row, int col, std::string_view text);
  void takenote(std::optional<note>& slot) noexcept;
  std::optional<note> note_;
  std::optional<note> mark_;
  std::optional<note> footnote_;
};

}  // namespace quintaro
