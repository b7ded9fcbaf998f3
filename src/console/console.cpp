/*
 * Keeps a text screen in memory with numbered windows on it and passes the keyboard, mouse and
 * display work to the backend and the key queue. Callers give rows and columns counted from 0
 * inside the current window; after a bounds check these become screen cells by adding the window's
 * inner corner. Windows have no buffer of their own: all drawing goes straight into the one shared
 * screen. Notes on a frame save the characters they cover, so they must come off before those
 * cells are drawn anew. A window has to be open before text can be written.
 */
#include "console/console.h"

#include <algorithm>

#include "errors/runerror.h"

namespace quintaro {

namespace {

constexpr std::uint8_t frametopleft = 218;
constexpr std::uint8_t frametopright = 191;
constexpr std::uint8_t framebottomleft = 192;
constexpr std::uint8_t framebottomright = 217;
constexpr std::uint8_t framehorizontal = 196;
constexpr std::uint8_t framevertical = 179;

}  // namespace

// The backend is held by pointer here and in the key queue, so it must outlive the console.
console::console(backend& driver) : driver_(&driver), input_(driver) {}

void console::openwindow(int number, std::uint8_t screenattr, std::uint8_t frameattr, int row,
                         int col, int height, int width) {
  if (number < 1 || number > maxwindow) throw runerror(errors::windownumber);
  // Notes come off while the cells under them are still the old ones; taken off later, they would
  // put old frame characters into the new window. This happens before the rectangle is checked, so
  // a refused rectangle still removes them.
  clearnote();
  clearfootnote();
  clearmark();
  const bool framed = frameattr != 0;
  // A frame takes a line on each side, so 3 is the least that leaves one inner cell.
  const int least = framed ? 3 : 1;
  if (row < 0 || col < 0 || height < least || width < least ||
      row + height - 1 > screen::rows - 1 || col + width - 1 > screen::cols - 1)
    throw runerror(errors::windowoutside);
  ++openings_;
  unmark();

  if (framed) {
    const int bottom = row + height - 1;
    const int right = col + width - 1;
    auto put = [&](int r, int c, std::uint8_t ch) { screen_.at(r, c) = {ch, frameattr}; };
    put(row, col, frametopleft);
    put(row, right, frametopright);
    put(bottom, col, framebottomleft);
    put(bottom, right, framebottomright);
    for (int c = col + 1; c < right; ++c) {
      put(row, c, framehorizontal);
      put(bottom, c, framehorizontal);
    }
    for (int r = row + 1; r < bottom; ++r) {
      put(r, col, framevertical);
      put(r, right, framevertical);
    }
  }
  // A framed window at row 2, column 5, 4 high and 10 wide gets its inner area at 3, 6 with 2 rows
  // of 8 cells.
  const int border = framed ? 1 : 0;
  window w;
  w.screenattr = screenattr;
  w.framed = framed;
  w.inner = {row + border, col + border, height - 2 * border, width - 2 * border};
  for (int r = 0; r < w.inner.height; ++r)
    for (int c = 0; c < w.inner.width; ++c)
      screen_.at(w.inner.top + r, w.inner.left + c) = {' ', screenattr};
  // Opening a number again replaces its entry; the cells of its former rectangle stay on the
  // screen where the new one does not cover them.
  windows_[number] = w;
  current_ = number;
}

void console::markfield(int row, int col, int length) {
  checkspan(row, col, length);
  const window& w = current();
  screen_.setmarked(screenspan{w.inner.top + row, w.inner.left + col, length});
}

// Only the target of later calls changes: nothing is redrawn, and the window keeps the cursor it
// had.
void console::selectwindow(int number) {
  if (number < 1 || number > maxwindow || !windows_[number]) throw runerror(errors::nowindow);
  current_ = number;
}

const console::window& console::current() const {
  if (current_ == 0 || !windows_[current_]) throw runerror(errors::nowindow);
  return *windows_[current_];
}

// The cast is allowed because this overload is only reached through a console that is not const.
console::window& console::current() {
  return const_cast<window&>(static_cast<const console*>(this)->current());
}

void console::setcursor(int row, int col) {
  window& w = current();
  if (row < 0 || col < 0 || row >= w.inner.height || col >= w.inner.width)
    throw runerror(errors::posoutside);
  w.cursor = {row, col};
}

// Tests for a window itself, since `current` would throw out of a noexcept function; without one
// the answer is 0, 0.
windowpos console::getcursor() const noexcept {
  if (current_ == 0 || !windows_[current_]) return {};
  return windows_[current_]->cursor;
}

// The start must be an inner cell even for length 0. In a width of 8, column 6 takes length 2 (6 +
// 2 = 8) but not 3. Callers index on from the first cell and rely on this to stay within the row.
void console::checkspan(int row, int col, int length) const {
  const window& w = current();
  if (row < 0 || col < 0 || row >= w.inner.height || col >= w.inner.width || length < 0 ||
      col + length > w.inner.width)
    throw runerror(errors::posoutside);
}

void console::writefield(int row, int col, int length, std::string_view text) {
  checkspan(row, col, length);
  const window& w = current();
  cell* line = &screen_.at(w.inner.top + row, w.inner.left + col);
  const std::size_t shown = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < shown; ++i) line[i].ch = static_cast<std::uint8_t>(text[i]);
  for (int i = static_cast<int>(shown); i < length; ++i) line[i].ch = ' ';
}

void console::paintfield(int row, int col, int length, std::uint8_t attr) {
  checkspan(row, col, length);
  const window& w = current();
  cell* line = &screen_.at(w.inner.top + row, w.inner.left + col);
  for (int i = 0; i < length; ++i) line[i].attr = attr;
}

void console::writefield(int row, int col, int length, std::string_view text, std::uint8_t attr) {
  checkspan(row, col, length);
  const window& w = current();
  cell* line = &screen_.at(w.inner.top + row, w.inner.left + col);
  const std::size_t shown = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < shown; ++i) line[i] = {static_cast<std::uint8_t>(text[i]), attr};
  for (auto i = shown; i < static_cast<std::size_t>(length); ++i) line[i] = {' ', attr};
}

std::string console::readfield(int row, int col, int length) const {
  checkspan(row, col, length);
  const window& w = current();
  const cell* line = &screen_.at(w.inner.top + row, w.inner.left + col);
  std::string text(static_cast<std::size_t>(length), ' ');
  for (int i = 0; i < length; ++i)
    text[static_cast<std::size_t>(i)] = static_cast<char>(line[i].ch);
  return text;
}

// With the inner area at row 3 and 2 rows high, the frame's bottom line is 5; without a frame the
// last inner row is 4.
std::optional<int> console::lastrow() const noexcept {
  if (current_ < 1 || !windows_[current_]) return std::nullopt;
  const window& w = *windows_[current_];
  return w.inner.top + w.inner.height - (w.framed ? 0 : 1);
}

std::optional<int> console::lastcol() const noexcept {
  if (current_ < 1 || !windows_[current_]) return std::nullopt;
  const window& w = *windows_[current_];
  return w.inner.left + w.inner.width - (w.framed ? 0 : 1);
}

// Without a frame the row passed on may be -1; `putnote` returns before it touches such a cell.
void console::shownote(std::string_view text) {
  const window& w = current();
  // Framed: the frame is the line above the inner area.
  putnote(note_, w.inner.top - 1, text);
}

void console::clearnote() noexcept {
  takenote(note_);
}

void console::showmark(std::string_view text) {
  if (mark_ && mark_->text == text) return;
  // The foot note is placed again beside the new mark.
  clearfootnote();
  const window& w = current();
  putnote(mark_, w.inner.top + w.inner.height, text);
}

// With the inner area at column 6 and 8 wide, the end is 13 and the room 13 - 7 = 6 cells, columns
// 7 to 12. A mark of 3 characters starts at column 10, which leaves 2.
int console::footroom() const noexcept {
  if (current_ == 0 || !windows_[current_] || !windows_[current_]->framed) return 0;
  const window& w = *windows_[current_];
  // One line cell after the corner; one before the mark, or before the
  // corner's own cell on the right as the mark keeps it.
  const int end = mark_ ? mark_->col - 1 : w.inner.left + w.inner.width - 1;
  return std::max(0, end - (w.inner.left + 1));
}

void console::showfootnote(std::string_view text) {
  if (footnote_ && footnote_->text == text) return;
  takenote(footnote_);
  // The room is 0 without a framed window, so `current` below cannot throw. A text that does not
  // fit leaves no foot note, as the former one is already gone.
  if (text.empty() || static_cast<int>(text.size()) > footroom()) return;
  const window& w = current();
  putnoteat(footnote_, w.inner.top + w.inner.height, w.inner.left + 1, text);
}

void console::clearfootnote() noexcept {
  takenote(footnote_);
}

void console::clearmark() noexcept {
  takenote(mark_);
}

void console::putnote(std::optional<note>& slot, int row, std::string_view text) {
  // The old note goes first; otherwise its characters would be saved as if they were the frame.
  takenote(slot);
  const window& w = current();
  // The corner and one line cell stay visible on the right.
  const int col = w.inner.left + w.inner.width - 1 - static_cast<int>(text.size());
  if (!w.framed || col < w.inner.left || text.empty()) return;
  putnoteat(slot, row, col, text);
}

// Expects an empty slot, as filling it drops the characters saved there. Only characters change,
// so the note shows in the frame's attribute.
void console::putnoteat(std::optional<note>& slot, int row, int col, std::string_view text) {
  note n{row, col, {}, std::string(text)};
  for (std::size_t i = 0; i < text.size(); ++i) {
    cell& c = screen_.at(row, col + static_cast<int>(i));
    n.covered += static_cast<char>(c.ch);
    c.ch = static_cast<std::uint8_t>(text[i]);
  }
  slot = std::move(n);
}

// The position is in screen cells, so this works whichever window is current by now.
void console::takenote(std::optional<note>& slot) noexcept {
  if (!slot) return;
  for (std::size_t i = 0; i < slot->covered.size(); ++i)
    screen_.at(slot->row, slot->col + static_cast<int>(i)).ch =
        static_cast<std::uint8_t>(slot->covered[i]);
  slot.reset();
}

// A click outside the inner area is taken from the queue all the same. With the inner area at 3,
// 6, a click on screen cell 4, 9 gives 1, 3.
std::optional<windowpos> console::takeclick() {
  const auto at = input_.takeclick();
  if (!at) return std::nullopt;
  const window& w = current();
  const int r = at->row - w.inner.top;
  const int c = at->col - w.inner.left;
  if (r < 0 || c < 0 || r >= w.inner.height || c >= w.inner.width) return std::nullopt;
  return windowpos{r, c};
}

std::optional<std::uint8_t> console::getkeybyte() {
  return input_.getkeybyte(screen_, cursoronscreen());
}

void console::soundbell() {
  // The keys typed ahead go first: a key pressed once the bell is heard is
  // meant, and must not be lost with them.
  discardkeys();
  driver_->bell();
}

void console::idle() {
  input_.idle(screen_, cursoronscreen());
}

void console::writenewline(std::string_view text) {
  window& w = current();
  int row = w.cursor.row + 1;
  if (row >= w.inner.height) {
    // Scroll the inner area up by one line, as a terminal would.
    row = w.inner.height - 1;
    // Top to bottom, so each row is copied up before it is itself overwritten.
    for (int r = 0; r < row; ++r)
      for (int c = 0; c < w.inner.width; ++c)
        screen_.at(w.inner.top + r, w.inner.left + c) =
            screen_.at(w.inner.top + r + 1, w.inner.left + c);
    // The write below sets characters only; without this the attributes of the old last line would
    // stay.
    for (int c = 0; c < w.inner.width; ++c)
      screen_.at(w.inner.top + row, w.inner.left + c) = {' ', w.screenattr};
  }
  writefield(row, 0, w.inner.width, text);
  // Text beyond the width is cut, not wrapped, and the cursor stops on the last column: 8
  // characters in a width of 8 leave it at 7, still a position `setcursor` would accept.
  w.cursor = {row, std::min(static_cast<int>(text.size()), w.inner.width - 1)};
}

screenpos console::cursoronscreen() const noexcept {
  if (current_ == 0 || !windows_[current_]) return {};
  const window& w = *windows_[current_];
  return {w.inner.top + w.cursor.row, w.inner.left + w.cursor.col};
}

}  // namespace quintaro
