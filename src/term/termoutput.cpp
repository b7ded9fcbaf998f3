#include "term/termoutput.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "sys/writeall.h"
#include "text/utf8text.h"

namespace quintaro {

namespace {

// The character in the locale's character set; none when it has no such
// character.
bool utf8encodes(char32_t ch) {
  const auto c = static_cast<std::uint32_t>(ch);
  return !((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF);
}

std::optional<std::string> encoded(char32_t ch, bool utf8) {
  if (utf8) {
    // As the C library's own UTF-8 conversion, without loading its
    // conversion modules at start.
    if (!utf8encodes(ch)) return std::nullopt;
    std::string s;
    appendutf8(ch, s);
    return s;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
  if (n == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(bytes, n);
}

// What the terminal draws for a letter of the line-drawing set: the
// letter's partner in acsc, or the letter itself (the VT100's own).
char acschar(std::string_view acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return letter;
}

bool resetscolours(std::string_view sgr0) {
  return sgr0.find("\x1b[m") != std::string_view::npos ||
         sgr0.find("\x1b[0m") != std::string_view::npos;
}

}  // namespace

namespace {

template <class Pen>
Pen penfor(const cellstyle& st, bool linedraw) {
  return Pen{static_cast<std::int8_t>(st.fg),
             static_cast<std::int8_t>(st.bg),
             st.bold,
             st.blink,
             st.reverse,
             st.underline,
             static_cast<std::int8_t>(linedraw && !st.hidden ? 1 : 0)};
}

}  // namespace

void termoutput::setup(const termcaps& caps, termtheme theme) {
  caps_ = caps;
  // Room for a whole screen's update: no growing while one is made.
  out_.reserve(8192);
  cup_ = paramcap(caps.cup);
  hpa_ = paramcap(caps.hpa);
  vpa_ = paramcap(caps.vpa);
  cuf_ = paramcap(caps.cuf);
  cub_ = paramcap(caps.cub);
  cud_ = paramcap(caps.cud);
  cuu_ = paramcap(caps.cuu);
  const bool cancolour = !caps.setaf.empty() || !caps.setf.empty();
  colours_ = choosecolourmode(cancolour ? caps.colours : 0, cancolour ? caps.pairs : 0);
  marks_ = markedstyle(cellstyle{}, theme).has_value();
  for (int a = 0; a < 256; ++a) {
    const auto attr = static_cast<std::uint8_t>(a);
    const cellstyle st =
        theme == termtheme::terminal ? terminalstylefor(attr) : stylefor(attr, colours_);
    styles_[a] = st;
    const cellstyle marked = markedstyle(st, theme).value_or(st);
    for (const bool linedraw : {false, true}) {
      const std::size_t d = linedraw ? 1 : 0;
      pens_[a][d] = penfor<pen>(st, linedraw);
      markedpens_[a][d] = penfor<pen>(marked, linedraw);
      cursorpens_[a][d] = penfor<pen>(cursorcellstyle(st, colours_, theme), linedraw);
      markedcursorpens_[a][d] = penfor<pen>(cursorcellstyle(marked, colours_, theme), linedraw);
    }
  }
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Whether the locale's character set has the character and the terminal
  // shows it in one cell.
  const auto localeshows = [utf8](char32_t ch) {
    return wcwidth(static_cast<wchar_t>(ch)) == 1 &&
           (utf8 ? utf8encodes(ch) : encoded(ch, utf8).has_value());
  };
  const glyphset glyphs =
      makeglyphs(localeshows, caps.smacs.empty() ? std::string() : acslettersof(caps.acsc));
  for (int b = 0; b < 256; ++b) {
    linedraw_[b] = glyphs[b].linedraw;
    std::string& bytes = glyphbytes_[b];
    if (glyphs[b].linedraw) {
      bytes.assign(1, acschar(caps.acsc, static_cast<char>(glyphs[b].ch)));
    } else if (utf8 && utf8encodes(glyphs[b].ch)) {
      // Written in place: no string made and moved for each of the 256.
      bytes.clear();
      appendutf8(glyphs[b].ch, bytes);
    } else {
      bytes = encoded(glyphs[b].ch, utf8).value_or("?");
    }
  }
  // Made when first sent: a form shows few of the 32.
  coloursmade_ = 0;
  // What the terminal is in after sgr0: no attributes; ANSI terminals also
  // drop their colours and, where sgr0 holds rmacs, the line-drawing set.
  aftersgr0_ = pen{};
  if (!resetscolours(caps.sgr0)) aftersgr0_.fg = aftersgr0_.bg = -2;
  aftersgr0_.acs = !caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos ? 0 : -1;
  terminal_ = {caps.lines, caps.cols};
  blockcursor_ = caps.blockcursor;
  linecursor_ = caps.linecursor;
}

void termoutput::setshapes(std::string block, std::string line) {
  blockcursor_ = std::move(block);
  linecursor_ = std::move(line);
  shapesheld_ = false;
  shape_.reset();
}

void termoutput::resize(extent terminal) {
  if (terminal.rows > 0 && terminal.cols > 0) terminal_ = terminal;
  repaintall_ = true;
  // Placed anew for the new size.
  placed_ = {};
}

std::optional<screenpos> termoutput::origin() const noexcept {
  if (notice_) return std::nullopt;
  return origin_;
}

inline const termoutput::pen& termoutput::penof(const cell& c) const noexcept {
  static constexpr pen terminalown{};
  if (looksempty(c)) return terminalown;
  return pens_[c.attr][linedraw_[c.ch] ? 1 : 0];
}

inline std::string_view termoutput::bytesof(const cell& c) const noexcept {
  if (styles_[c.attr].hidden || looksempty(c)) return " ";
  return glyphbytes_[c.ch];
}

// Inline: the update's loop over the changed cells runs through it.
inline void termoutput::putcell(int row, int col, const cell& c, look l) {
  const int r = origin_.row + row;
  const int k = origin_.col + col;
  const std::size_t d = linedraw_[c.ch] ? 1 : 0;
  const pen& want = l == look::plain    ? penof(c)
                    : l == look::marked ? (looksempty(c) ? penof(c) : markedpens_[c.attr][d])
                    : lookat(row, col) == look::marked ? markedcursorpens_[c.attr][d]
                                                       : cursorpens_[c.attr][d];
  // The common case: the next cell of a run, in the colours of the moment.
  if (cursorknown_ && r == row_ && k == col_ && k + 1 < terminal_.cols && pen_ && *pen_ == want) {
    const std::string_view bytes = bytesof(c);
    // Most are one byte, which a push needs no copy for.
    if (bytes.size() == 1)
      out_.push_back(bytes[0]);
    else
      out_.append(bytes.data(), bytes.size());
    ++col_;
    return;
  }
  placecell(r, k, want, c);
}

void termoutput::present(const screen& shown, screenpos cursor, cursorshape shape) {
  const extent need = usedextent(shown, cursor);
  if (!fitsin(need, terminal_)) {
    if (repaintall_ || notice_ != terminal_ || noticeneed_ != need) drawnotice(need);
    write();
    return;
  }
  // The used part centred; it stays where it is while what is used only
  // shrinks (the error stop clears the form), so nothing jumps.
  const extent placed{std::max(need.rows, placed_.rows), std::max(need.cols, placed_.cols)};
  if (repaintall_ || notice_ || !havelast_ || placed != placed_) {
    redraw(shown, placed);
  } else {
    static_assert(sizeof(cell) == 2, "cells compare as bytes");
    const auto width = static_cast<std::size_t>(placed.cols) * sizeof(cell);
    // The cell drawn apart goes back to its own look when the cursor left it.
    if (apart_ && *apart_ != cursor)
      putcell(apart_->row, apart_->col, last_.at(apart_->row, apart_->col),
              lookat(apart_->row, apart_->col));
    remark(shown, cursor);
    for (int r = 0; r < placed.rows; ++r) {
      const cell* now = &shown.at(r, 0);
      const cell* was = &last_.at(r, 0);
      if (std::memcmp(now, was, width) == 0) continue;
      int c = 0;
      while (c < placed.cols) {
        // Past what stayed four cells at a time.
        if (c + 4 <= placed.cols && std::memcmp(now + c, was + c, 4 * sizeof(cell)) == 0) {
          c += 4;
          continue;
        }
        if (now[c] != was[c] && (r != cursor.row || c != cursor.col))
          putcell(r, c, now[c], lookat(r, c));
        ++c;
      }
    }
  }
  if (!apart_ || *apart_ != cursor || !havelast_ ||
      shown.at(cursor.row, cursor.col) != last_.at(cursor.row, cursor.col))
    putcell(cursor.row, cursor.col, shown.at(cursor.row, cursor.col), look::cursor);
  apart_ = cursor;
  last_ = shown;
  havelast_ = true;
  moveto(origin_.row + cursor.row, origin_.col + cursor.col);
  if (cursorvisible_ != 1) {
    out_ += caps_.cnorm;
    cursorvisible_ = 1;
    // cnorm may set the shape too (the Linux console's does).
    shape_.reset();
  }
  if (shape_ != shape && !shapesheld_) {
    out_ += shape == cursorshape::block ? blockcursor_ : linecursor_;
    shape_ = shape;
  }
  write();
}

void termoutput::redraw(const screen& shown, extent placed) {
  const screenpos at{(terminal_.rows - placed.rows) / 2, (terminal_.cols - placed.cols) / 2};
  if (at != origin_) {
    origin_ = at;
  }
  clearscreen();
  notice_.reset();
  placed_ = placed;
  apart_.reset();
  marked_ = marks_ ? shown.marked() : std::nullopt;
  // The cleared screen is in the terminal's own colours already.
  for (int r = 0; r < placed.rows; ++r)
    for (int c = 0; c < placed.cols; ++c)
      if (!looksempty(shown.at(r, c))) putcell(r, c, shown.at(r, c), lookat(r, c));
}

void termoutput::remark(const screen& shown, screenpos cursor) {
  const std::optional<screenspan> now = marks_ ? shown.marked() : std::nullopt;
  if (now == marked_) return;
  const std::optional<screenspan> was = std::exchange(marked_, now);
  // The cells that left the mark in their own look, those that came in
  // marked; the rest of the update draws what changed besides.
  for (const std::optional<screenspan>& span : {was, now}) {
    if (!span) continue;
    for (int c = span->col; c < span->col + span->length && c < placed_.cols; ++c) {
      if (span->row >= placed_.rows || (span->row == cursor.row && c == cursor.col)) continue;
      putcell(span->row, c, last_.at(span->row, c), lookat(span->row, c));
    }
  }
}

void termoutput::drawnotice(extent need) {
  clearscreen();
  for (const noticeline& line : sizenotice(need, terminal_)) {
    cup_.append(out_, line.row, line.col);
    out_ += line.text;
  }
  cursorknown_ = false;
  if (cursorvisible_ != 0) {
    out_ += caps_.civis;
    cursorvisible_ = 0;
    shape_.reset();
  }
  notice_ = terminal_;
  noticeneed_ = need;
  havelast_ = false;
  apart_.reset();
}

void termoutput::clearscreen() {
  if (repaintall_) {
    // Nothing is known of the terminal: the attributes, the line-drawing
    // set and the cursor are put in a known state first.
    pen_.reset();
    cursorvisible_ = -1;
    shape_.reset();
    repaintall_ = false;
  }
  // Cleared cells take the colours of the moment: the terminal's own.
  topen(pen{});
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
  } else {
    cup_.append(out_, 0, 0);
    out_ += caps_.ed;
  }
  cursorknown_ = true;
  row_ = col_ = 0;
  havelast_ = false;
}

void termoutput::placecell(int r, int k, const pen& want, const cell& c) {
  if (r >= terminal_.rows || k >= terminal_.cols) return;
  // The bottom-right cell scrolls a terminal that wraps at once, unless
  // wrapping is switched off around it.
  const bool scrolls =
      caps_.am && !caps_.xenl && r == terminal_.rows - 1 && k == terminal_.cols - 1;
  if (scrolls && caps_.rmam.empty()) return;
  moveto(r, k);
  topen(want);
  if (scrolls) out_ += caps_.rmam;
  out_ += bytesof(c);
  if (scrolls) out_ += caps_.smam;
  col_ = k + 1;
  // At the last column the cursor waits for a wrap, or stays: unknown.
  if (col_ >= terminal_.cols) cursorknown_ = false;
}

void termoutput::topen(const pen& want) {
  if (pen_ && *pen_ == want) return;
  pen cur = pen_.value_or(pen{-2, -2, true, true, true, true, -1});
  if ((cur.bold && !want.bold) || (cur.blink && !want.blink) || (cur.reverse && !want.reverse) ||
      (cur.underline && !want.underline)) {
    out_ += caps_.sgr0;
    cur = aftersgr0_;
  }
  if ((want.fg == -1 && cur.fg != -1) || (want.bg == -1 && cur.bg != -1)) {
    if (!caps_.op.empty()) {
      out_ += caps_.op;
      cur.fg = cur.bg = -1;
    } else if (resetscolours(caps_.sgr0)) {
      out_ += caps_.sgr0;
      cur = aftersgr0_;
    }
  }
  if (want.bold && !cur.bold) out_ += caps_.bold;
  if (want.blink && !cur.blink) out_ += caps_.blink;
  if (want.reverse && !cur.reverse) out_ += caps_.rev;
  if (want.underline && !cur.underline) out_ += caps_.smul;
  if (want.fg >= 0 && want.fg != cur.fg) out_ += colourstring(false, want.fg & 15);
  if (want.bg >= 0 && want.bg != cur.bg) out_ += colourstring(true, want.bg & 15);
  if (want.acs != cur.acs) out_ += want.acs == 1 ? caps_.smacs : caps_.rmacs;
  pen_ = want;
}

const std::string& termoutput::colourstring(bool background, int c) {
  std::string& made = (background ? bgcache_ : fgcache_)[c];
  const std::uint32_t bit = 1u << (c + (background ? 16 : 0));
  if ((coloursmade_ & bit) != 0) return made;
  if (!caps_.setaf.empty()) {
    made = format(background ? caps_.setab : caps_.setaf, c);
  } else {
    // The PC's colour order, which setf and setb use.
    made = format(background ? caps_.setb : caps_.setf, ansicolour(c & 7) | (c & 8));
  }
  coloursmade_ |= bit;
  return made;
}

void termoutput::moveto(int row, int col) {
  if (cursorknown_ && row == row_ && col == col_) return;
  // Moving in colours or standout is not safe everywhere.
  if (!caps_.msgr && pen_ && *pen_ != pen{}) {
    out_ += caps_.sgr0;
    pen_ = aftersgr0_;
    if (aftersgr0_.fg == -2) pen_.reset();
  }
  // The sizes of the ways first; only the cheapest is written.
  enum class vertical { none, vpa, down, up, up1 };
  vertical v = vertical::none;
  std::size_t vsize = 0;
  hway h{};
  if (cursorknown_) {
    if (row != row_) {
      const int dr = row - row_;
      const auto offer = [&](std::size_t size, vertical how) {
        if (size > 0 && (v == vertical::none || size < vsize)) {
          vsize = size;
          v = how;
        }
      };
      offer(vpa_.size(row), vertical::vpa);
      offer(dr > 0 ? cud_.size(dr) : cuu_.size(-dr), dr > 0 ? vertical::down : vertical::up);
      if (dr == -1) offer(caps_.cuu1.size(), vertical::up1);
    }
    if (row == row_ || v != vertical::none) h = cheapest(row, col_, col);
  }
  if (h.how != hway::none && vsize + h.size < cup_.size(row, col)) {
    switch (v) {
      case vertical::none:
        break;
      case vertical::vpa:
        vpa_.append(out_, row);
        break;
      case vertical::down:
        cud_.append(out_, row - row_);
        break;
      case vertical::up:
        cuu_.append(out_, row_ - row);
        break;
      case vertical::up1:
        out_ += caps_.cuu1;
        break;
    }
    emit(h, row, col_, col);
  } else {
    cup_.append(out_, row, col);
  }
  cursorknown_ = true;
  row_ = row;
  col_ = col;
}

termoutput::hway termoutput::cheapest(int row, int from, int to) const {
  if (from == to) return {0, hway::same};
  hway best{};
  const auto offer = [&best](std::size_t size, hway::kind how) {
    if (size > 0 && (best.how == hway::none || size < best.size)) best = {size, how};
  };
  const int n = to > from ? to - from : from - to;
  offer(hpa_.size(to), hway::hpa);
  if (to > from) {
    offer(cuf_.size(n), hway::forward);
  } else {
    offer(cub_.size(n), hway::back);
    offer(static_cast<std::size_t>(n) * caps_.cub1.size(), hway::backspaces);
    if (to == 0) offer(caps_.cr.size(), hway::cr);
  }
  // Writing the cells in between again (after a CR when going back), when
  // they show the screen as it is in the colours of the moment.
  const bool back = to < from;
  const int first = !back ? from : (caps_.cr.empty() || origin_.col != 0 ? to : 0);
  if (havelast_ && pen_ && first < to && first >= origin_.col) {
    std::size_t size = back ? caps_.cr.size() : 0;
    for (int k = first; k < to; ++k) {
      // The cursor's cell and a marked field are drawn apart: not the way
      // to write over.
      if (apart_ && row - origin_.row == apart_->row && k - origin_.col == apart_->col) return best;
      if (marked_ && lookat(row - origin_.row, k - origin_.col) == look::marked) return best;
      const cell& c = last_.at(row - origin_.row, k - origin_.col);
      if (penof(c) != *pen_) return best;
      size += bytesof(c).size();
      if (best.how != hway::none && size >= best.size) return best;
    }
    offer(size, back ? hway::croverwrite : hway::overwrite);
  }
  return best;
}

void termoutput::emit(hway h, int row, int from, int to) {
  const auto over = [&](int first) {
    for (int k = first; k < to; ++k) out_ += bytesof(last_.at(row - origin_.row, k - origin_.col));
  };
  switch (h.how) {
    case hway::none:
    case hway::same:
      break;
    case hway::hpa:
      hpa_.append(out_, to);
      break;
    case hway::forward:
      cuf_.append(out_, to - from);
      break;
    case hway::back:
      cub_.append(out_, from - to);
      break;
    case hway::backspaces:
      for (int i = to; i < from; ++i) out_ += caps_.cub1;
      break;
    case hway::cr:
      out_ += caps_.cr;
      break;
    case hway::overwrite:
      over(from);
      break;
    case hway::croverwrite:
      out_ += caps_.cr;
      over(0);
      break;
  }
}

void termoutput::write() {
  // Given up for a signal that ends the program, or failed: the terminal
  // shows only a part, and the next update draws every cell. A terminal that
  // refuses every write for good has hung up, and the backend ends as on
  // SIGHUP: its input alone would not tell.
  const written w = writeall(fd_, out_, stopfd_);
  if (w == written::failed && (errno == EIO || errno == ENXIO || errno == EPIPE)) hungup_ = errno;
  if (w != written::all) invalidate();
  out_.clear();
}

void termoutput::bell() {
  out_ += caps_.bel;
  write();
}

std::string termoutput::parking() const {
  if (!caps_.smcup.empty()) return {};
  return format(caps_.cup, terminal_.rows - 1, 0);
}

}  // namespace quintaro
