#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quintaro {

// One key as the PC keyboard delivers it: an ordinary byte, or an extended
// code that goes out as 0 followed by the code.
struct pckey {
  std::uint8_t code = 0;
  bool extended = false;

  static constexpr pckey byte(std::uint8_t c) noexcept { return {c, false}; }
  static constexpr pckey ext(std::uint8_t c) noexcept { return {c, true}; }
  friend constexpr bool operator==(const pckey&, const pckey&) = default;
};

// PC extended codes of the keys the program reads. Shift-, Ctrl- and Alt-F1
// follow F1 in rows of ten.
namespace pcext {
inline constexpr std::uint8_t btab = 15, f1 = 59, home = 71, up = 72, pgup = 73, left = 75,
                              right = 77, end = 79, down = 80, pgdn = 81, ins = 82, del = 83,
                              shiftf1 = 84, ctrlf1 = 94, altf1 = 104, ctrlleft = 115,
                              ctrlright = 116, ctrlend = 117, ctrlpgdn = 118, ctrlhome = 119,
                              ctrlpgup = 132;
}

// A mouse report, consumed whole by the parser and handed to its hook.
struct mousereport {
  int buttons = 0;  // as the terminal codes them: bits 0-1 button, 4 shift, 8 alt, 16 ctrl,
                    // 32 motion, 64 wheel
  int row = 0;      // screen cell, from 0
  int col = 0;
  bool release = false;
};

// The terminfo capabilities that name keys the parser should learn from the
// terminal's own entry (F11 and up are left out: their meaning differs
// between terminals, and the built-in table knows them).
struct terminfokey {
  const char* capname;
  pckey key;
};
std::span<const terminfokey> terminfokeys() noexcept;

// Turns the bytes a terminal sends into PC key bytes. Pure and incremental:
// bytes may arrive in any pieces. Knows the key strings of xterm (both cursor
// key modes and the modifier forms), tmux and screen, the Linux console and
// rxvt; `addsequence` adds the terminal's own.
//
// - Backspace, 127 or 8, is 8 (Ctrl-Backspace cannot be told apart on most
//   terminals, so 127 never comes out). Enter, 13 or 10, is 13. Ctrl-@ (0)
//   is the PC's extended 3, so a 0 always starts an extended key.
// - Keys outside the program's set (Ctrl-Up, Alt-arrows, Shift-F11 ...) give
//   their PC codes too. The Linux console and rxvt send Shift-F1 to Shift-F10
//   as F11 to F20 (CSI 23 ~ to CSI 34 ~), so these are Shift-F1 to Shift-F10;
//   xterm's plain F11 and F12 send the same and count as Shift-F1 and -F2.
// - A lone Esc is held until more bytes come or the caller calls `flush`
//   after its Esc delay; `pending` says when a deadline is needed.
// - Esc before a key string is Alt with that key (how rxvt and screen send
//   Alt-F1); Esc before a character (Alt-letter) is dropped; Esc Esc is one Esc.
// - A key string it does not know is dropped whole; so are mouse reports
//   (after the mouse hook saw them) and bracketed-paste markers.
// - With UTF-8 on, a character becomes its code page 437 byte from 128 up and
//   is dropped otherwise (a pasted arrow glyph must not act as Esc or Ctrl-Z);
//   malformed UTF-8 is dropped. With UTF-8 off, bytes from 128 up are
//   themselves.
// - Every other control byte is itself; Ctrl-Z and Ctrl-P are left to the console.
class keyparser {
 public:
  void setutf8(bool on) noexcept { utf8_ = on; }

  // Teaches a key string, which wins over a built-in one. Accepted only when
  // it starts with Esc and ends exactly where an escape sequence ends (Esc and
  // one character, or a whole CSI or SS3 sequence), and the key is not 0.
  bool addsequence(std::string_view seq, pckey key);

  using mousehook = std::function<void(const mousereport&)>;
  void setmousehook(mousehook hook) { mouse_ = std::move(hook); }

  // Appends the PC key bytes of every key that is complete.
  void feed(std::string_view bytes, std::deque<std::uint8_t>& out);
  void feed(std::uint8_t byte, std::deque<std::uint8_t>& out);

  // Whether part of a key is held back waiting for more bytes.
  bool pending() const noexcept { return !held_.empty() || discarding_ || utf8left_ > 0; }
  // No more bytes came in time: a held Esc goes out as 27, any other
  // unfinished key is dropped.
  void flush(std::deque<std::uint8_t>& out);
  // Forgets anything held, without output.
  void reset() noexcept;

 private:
  void ground(std::uint8_t b, std::deque<std::uint8_t>& out);
  void sequencebyte(std::uint8_t b, std::deque<std::uint8_t>& out);
  void utf8byte(std::uint8_t b, std::deque<std::uint8_t>& out);
  void utf8start(std::uint8_t b, bool drop);
  void complete(std::deque<std::uint8_t>& out);
  std::optional<pckey> lookup(std::string_view seq) const;

  bool utf8_ = true;
  std::map<std::string, pckey, std::less<>> taught_;
  mousehook mouse_;

  std::string held_;         // the escape sequence so far, from its Esc
  bool meta_ = false;        // an Esc came before the held sequence
  bool discarding_ = false;  // inside an overlong sequence, waiting for its end
  int utf8left_ = 0;         // continuation bytes still to come
  char32_t utf8char_ = 0;
  std::uint8_t utf8low_ = 0x80, utf8high_ = 0xBF;  // bounds of the next byte
  bool utf8drop_ = false;                          // the character was typed with Alt
};

}  // namespace quintaro
