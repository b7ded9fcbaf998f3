/*
 * Shows a fixed table of key descriptions in a window laid over the form and scrolls through it
 * until Esc or F1. The window is sized from the form's inner area and the widest line, then a loop
 * draws the visible part and reads one key per pass. Afterwards the form window is opened anew,
 * and the caller's cursor, read before the list opened, is put back.
 */
#include "scrhnd/keyhelp.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "keyboard/readkey.h"
#include "scrhnd/painting.h"
#include "scrhnd/status/statusline.h"

namespace quintaro {

namespace {

constexpr keyline lines[] = {
    {"Tab, Shift-Tab", "next / previous field"},
    {"Arrows", "move; Up, Down: the field above, below"},
    {"Ctrl-Left, Ctrl-Right", "five cells left, right"},
    {"Home, End", "first / last field"},
    {"Enter", "on X, Y: recall Memory; on a result: store it"},
    {"Ins", "insert / overwrite (Ins on the frame)"},
    {"Del, Backspace", "delete a character"},
    {"Ctrl-Ins", "copy the field's text"},
    {"PgUp, PgDn", "history: back, forward"},
    {"F2", "history: the list"},
    {"F5", "plot the field"},
    {"F1", "this list; Esc or F1 closes it"},
    {"Esc", "quit"},
    {"F10", "quit, once the field's text is valid"},
    {"Ctrl-C", "break off at once"},
    {"Ctrl-Z", "suspend; fg in the shell goes on"},
};

constexpr std::uint8_t helpscreenattr = 0x17;
constexpr std::uint8_t helpframeattr = 0x1F;

std::size_t keyswidth() {
  std::size_t w = 0;
  for (const keyline& l : lines) w = std::max(w, l.keys.size());
  return w;
}

// The keys are padded to a common column so the descriptions line up: with a widest entry of 21
// characters they start at column 24, two blanks after it.
std::string textof(const keyline& l, std::size_t keys) {
  std::string t = " " + std::string(l.keys);
  t.resize(keys + 3, ' ');
  return t + std::string(l.does);
}

// The list from line `first` on, as many lines as the window has.
void drawlist(console& con, int height, int width, std::size_t first) {
  const std::size_t keys = keyswidth();
  for (int r = 0; r < height; ++r) {
    const std::size_t i = first + static_cast<std::size_t>(r);
    con.writefield(r, 0, width, i < std::size(lines) ? textof(lines[i], keys) : std::string());
  }
}

}  // namespace

std::span<const keyline> keylines() noexcept {
  return lines;
}

void showkeys(engine& e, statusmode mode) {
  const auto size = e.db.windowsize();
  if (!size) return;
  // Inside the form window's inner area, which starts below its frame.
  const int top = (mode == "off" ? 0 : 1) + 1;
  const int innerh = size->rows + 1, innerw = size->cols + 1;
  std::size_t widest = 0;
  for (const keyline& l : lines) widest = std::max(widest, textof(l, keyswidth()).size() + 1);
  // Two extra rows for the frame: 16 lines want a height of 18, cut to what the form's inner area
  // offers.
  const int height = std::min(static_cast<int>(std::size(lines)) + 2, innerh);
  const int width = std::min(static_cast<int>(widest) + 2, innerw);
  // Below 3 the frame would leave no cell for text.
  if (height < 3 || width < 3) {
    e.notes.put(notekind::refusal, " no room for the keys ", " no room ");
    return;
  }
  const windowpos at = e.con.getcursor();
  e.con.openwindow(keyhelpwindownumber, helpscreenattr, helpframeattr, top + (innerh - height) / 2,
                   1 + (innerw - width) / 2, height, width);
  e.con.shownote(" Keys ");
  const int shown = height - 2;
  // The highest first line that still fills the window: 16 lines with 10 shown give 6, and 0 when
  // all fit.
  const std::size_t last = std::size(lines) - std::min(std::size(lines), std::size_t(shown));
  std::size_t first = 0;
  for (;;) {
    drawlist(e.con, shown, width - 2, first);
    e.con.setcursor(0, 0);
    const auto k = readkey(e.con);
    if (!k) continue;
    if (*k == keyevent::of(keykind::esc) || *k == keyevent::fkey(1)) break;
    if (k->kind == keykind::down || k->kind == keykind::pgdn)
      first = std::min(last, first + (k->kind == keykind::down ? 1 : std::size_t(shown)));
    // Subtracting at most `first` keeps the unsigned index from wrapping below 0.
    if (k->kind == keykind::up || k->kind == keykind::pgup)
      first -= std::min(first, k->kind == keykind::up ? std::size_t{1} : std::size_t(shown));
  }
  // The form as it was: its window again, painted whole by the next pass.
  openformwindow(e, mode);
  // Needs the status window that openformwindow has just opened again.
  drawstatus(e.db, e.con);
  e.con.setcursor(at.row, at.col);
}

}  // namespace quintaro
