#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/pckey.h"
#include "console/term/keytables.h"
#include "console/term/utf8decoder.h"

namespace quintaro {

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
  void setutf8(bool on) noexcept { useutf8_ = on; }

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
  bool pending() const noexcept { return !held_.empty() || discarding_ || utf8_.pending(); }
  // No more bytes came in time: a held Esc goes out as 27, any other
  // unfinished key is dropped.
  void flush(std::deque<std::uint8_t>& out);
  // Forgets anything held, without output.
  void reset() noexcept;

 private:
  void ground(std::uint8_t b, std::deque<std::uint8_t>& out);
  void sequencebyte(std::uint8_t b, std::deque<std::uint8_t>& out);
  void utf8byte(std::uint8_t b, bool drop, std::deque<std::uint8_t>& out);
  void complete(std::deque<std::uint8_t>& out);
  std::optional<pckey> lookup(std::string_view seq) const;

  bool useutf8_ = true;
  std::map<std::string, pckey, std::less<>> taught_;
  mousehook mouse_;

  std::string held_;         // the escape sequence so far, from its Esc
  bool meta_ = false;        // an Esc came before the held sequence
  bool discarding_ = false;  // inside an overlong sequence, waiting for its end
  utf8decoder utf8_;
  bool utf8drop_ = false;  // the character was typed with Alt
};

}  // namespace quintaro
