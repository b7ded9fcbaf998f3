#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// What the program sends a terminal and what it knows of it, read once from
// the terminal database entry that is set up (probeterminal), padding
// ("$<5>") removed: the output is written at once, never by a library that
// would pad it. A string the terminal lacks is empty.
struct termcaps {
  // Cursor motion; the ones with parameters are formatted by `format`.
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cuu1, cr, clear, ed;
  // Video attributes and colours (ANSI order for setaf and setab, the PC's
  // order for setf and setb).
  std::string sgr0, bold, blink, rev, smul, setaf, setab, setf, setb, op;
  // The line-drawing set: switched on and off, enabled once at start, and
  // its letters with what the terminal draws for each (acsc).
  std::string smacs, rmacs, enacs, acsc;
  std::string civis, cnorm;
  std::string smcup, rmcup, smkx, rmkx, bel, smam, rmam, kmous, xm;
  // The cursor style: terminfo's Ss where the entry has it, else the xterm
  // sequence (DECSCUSR) for the families known to take it, or the Linux
  // console's own; none for the rest. The blinking block, the blinking
  // underline, and the terminal's reset (Se, else DECSCUSR 0). `decscusr`:
  // the style is the xterm sequence, whose current value the terminal
  // reports when asked (DECRQSS).
  std::string blockcursor, linecursor, defaultcursor;
  bool decscusr = false;
  // Bracketed paste on and off (BE, BD), and the clipboard sequence (Ms:
  // the selection, then the text in base64): from the entry, else for the
  // terminal families known to take them.
  std::string pasteon, pasteoff, clipboard;
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... but only at the next character
  bool msgr = false;  // moving in standout or colours is safe
  int colours = 0;
  int pairs = 0;
  int lines = 0;
  int cols = 0;

  // The entry set up now, for the terminal named `termname`.
  static termcaps load(std::string_view termname);
};

// A string with parameters, filled in (tiparm). Empty when `cap` is.
std::string format(const std::string& cap, int p1);
std::string format(const std::string& cap, int p1, int p2);

// A string with one or two numeric parameters, filled in for each use. The
// cursor motions of most terminals have the plain form "prefix, %i (both
// count from 1), %p1%d, then middle %p2%d, suffix" with no other %: those
// are filled in here directly, each use costing a few bytes' copy; any other
// goes through tiparm. The bytes are the same either way.
class paramcap {
 public:
  paramcap() = default;
  explicit paramcap(std::string cap);

  bool empty() const noexcept { return cap_.empty(); }
  bool plain() const noexcept { return plain_; }
  // Appends the string with its parameters; nothing when it is empty.
  void append(std::string& out, int p1, int p2 = 0) const;
  // The size of what append would add. Inline: the cursor's way is chosen
  // by comparing several of these for every move.
  std::size_t size(int p1, int p2 = 0) const {
    if (!plain_) return expandedsize(p1, p2);
    std::size_t n = fixed_ + digits(p1 + increment_);
    if (twoparams_) n += digits(p2 + increment_);
    return n;
  }

 private:
  static std::size_t digits(int n) noexcept {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
  }
  std::size_t expandedsize(int p1, int p2) const;

  std::string cap_;
  bool plain_ = false;
  bool twoparams_ = false;
  int increment_ = 0;
  std::string prefix_, middle_, suffix_;
  std::size_t fixed_ = 0;  // the bytes of prefix, middle and suffix
};
std::string format(const std::string& cap, const std::string& p1, const std::string& p2);

}  // namespace quintaro
