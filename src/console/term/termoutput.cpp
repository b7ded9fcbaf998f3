/*
 * Turns a PC screen into curses calls, sending the terminal only what changed. setup() runs once
 * the library has its screen and fills the colour, style and glyph tables that drawcell() and
 * pairof() read. present() then picks one of two pictures: the size notice, or the cells that
 * differ from last_. Both end in a single doupdate(), and havelast_ and notice_ record which
 * picture is up.
 */
#include "console/term/termoutput.h"

// The terminal library's function-like macros (clear, move, erase...) would
// rewrite ordinary member calls.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "console/term/termprobe.h"

namespace quintaro {

namespace {

// Whether the locale's character set has the character and the terminal
// shows it in one cell.
bool localeshows(char32_t ch) {
  const auto w = static_cast<wchar_t>(ch);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  // wcwidth gives 2 for a wide character and -1 for an unprintable one, so both fail before the
  // conversion is tried.
  return wcwidth(w) == 1 && std::wcrtomb(bytes, w, &state) != static_cast<std::size_t>(-1);
}

}  // namespace

void termoutput::setup() {
  if (has_colors() && start_color() == OK) {
    colours_ = choosecolourmode(COLORS, COLOR_PAIRS);
    // Pair 0, in which the library leaves the terminal after each update,
    // is then the terminal's own reset: fewer bytes per update.
    use_default_colors();
  }
  // In mono the table gets no pairs; pairof() returns 0 before it would look there.
  pairs_ = pairtable(colours_ == colourmode::mono ? 0 : COLOR_PAIRS);
  pairbyattr_.fill(-1);
  for (int a = 0; a < 256; ++a) styles_[a] = stylefor(static_cast<std::uint8_t>(a), colours_);
  glyphs_ = makeglyphs(localeshows, acslettersof(capability("acsc")));
}

void termoutput::present(const screen& shown, screenpos cursor) {
  const extent terminal{LINES, COLS};
  const extent need = usedextent(shown, cursor);
  if (repaintall_) {
    clearok(curscr, TRUE);
    werase(stdscr);
    havelast_ = false;
    notice_.reset();
    repaintall_ = false;
  }
  if (!fitsin(need, terminal)) {
    if (notice_ != terminal || noticeneed_ != need) shownotice(need, terminal);
    return;
  }
  if (notice_) {
    werase(stdscr);
    notice_.reset();
    havelast_ = false;
  }
  // The fit test covers only the used extent, so the terminal may still be smaller than the PC
  // screen: with 20 rows, nothing below row 19 is drawn. last_ records those cells too, so a
  // terminal that grows needs invalidate() first.
  const int rows = std::min(screen::rows, terminal.rows);
  const int cols = std::min(screen::cols, terminal.cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!havelast_ || shown.at(r, c) != last_.at(r, c)) drawcell(r, c, shown.at(r, c));
  last_ = shown;
  havelast_ = true;
  // Drawing cells moves the window's cursor, so it is placed last.
  wmove(stdscr, cursor.row, cursor.col);
  setcursorvisible(true);
  wnoutrefresh(stdscr);
  doupdate();
}

void termoutput::shownotice(extent need, extent terminal) {
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  for (const noticeline& line : sizenotice(need, terminal))
    mvwaddnstr(stdscr, line.row, line.col, line.text.c_str(), static_cast<int>(line.text.size()));
  notice_ = terminal;
  noticeneed_ = need;
  havelast_ = false;
  setcursorvisible(false);
  wnoutrefresh(stdscr);
  doupdate();
}

void termoutput::drawcell(int row, int col, const cell& c) {
  const glyph& g = glyphs_[c.ch];
  const cellstyle& style = styles_[c.attr];
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  // A hidden cell stays a blank but keeps its attributes and pair, so its background still shows.
  wchar_t text[2] = {L' ', L'\0'};
  if (!style.hidden) {
    text[0] = static_cast<wchar_t>(g.ch);
    if (g.linedraw) attrs |= A_ALTCHARSET;
  }
  cchar_t shape{};
  setcchar(&shape, text, attrs, static_cast<short>(pairof(c.attr)), nullptr);
  // The bottom-right cell of the terminal reports an error but is drawn.
  mvwadd_wch(stdscr, row, col, &shape);
}

int termoutput::pairof(std::uint8_t attr) {
  if (colours_ == colourmode::mono) return 0;
  if (pairbyattr_[attr] >= 0) return pairbyattr_[attr];
  const cellstyle& style = styles_[attr];
  const pairtable::result found = pairs_.find(style.fg, style.bg);
  // Attributes with the same two colours share a pair, which is defined only the first time.
  if (found.isnew)
    init_pair(static_cast<short>(found.pair), static_cast<short>(style.fg),
              static_cast<short>(style.bg));
  pairbyattr_[attr] = found.pair;
  return found.pair;
}

void termoutput::setcursorvisible(bool visible) {
  // The unknown state, -1, equals neither 0 nor 1, so the next call reaches the terminal.
  if (cursorvisible_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorvisible_ = visible ? 1 : 0;
}

void termoutput::bell() {
  beep();
}

}  // namespace quintaro
