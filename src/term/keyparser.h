#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/pckey.h"
#include "term/keytables.h"
#include "term/mousereport.h"
#include "text/utf8decoder.h"

namespace quintaro {

// Turns the bytes a terminal sends into PC key bytes. Pure and incremental:
// bytes may arrive in any pieces, and the same bytes give the same keys
// however they are cut. What the key strings stand for is in keytables;
// `addsequence` adds the terminal's own.
//
// - Backspace, 127 or 8, is 8 (Ctrl-Backspace cannot be told apart on most
//   terminals, so 127 never comes out). Enter is 13; Ctrl-J (10) is a
//   character of its own. Ctrl-@ (0) is the PC's extended 3, so a 0 always
//   starts an extended key.
// - Keys outside the program's set (Ctrl-Up, Alt-arrows, Shift-F11 ...) give
//   their PC codes too.
// - A lone Esc is held until more bytes come or the caller calls `flush`
//   after its Esc delay; `pending` says when a deadline is needed.
// - Esc before a key string is Alt with that key (how rxvt and screen send
//   Alt-F1); Esc before a character (Alt-letter) is dropped; Esc Esc is one
//   Esc; Esc before a terminal string is the Esc key.
// - A key string it does not know is dropped whole; so are mouse reports
//   (after the mouse hook saw them) and bracketed-paste markers.
// - The terminal's own strings (OSC, DCS, APC, PM, SOS: colour, clipboard and
//   identification replies) are dropped whole, however long, to their BEL or
//   ST (or CAN, SUB, another Esc, or the pause of `flush`); their bodies are
//   skipped, never stored. With UTF-8 on, the C1 forms of CSI, OSC, DCS,
//   APC, PM and SOS (U+009B, U+009D, U+0090, U+009F, U+009E, U+0098) are
//   taken as their Esc forms and U+009C as ST.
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
  // Sees the body of every DCS string that ends by its terminator within
  // `maxreply` bytes (a settings reply such as "1$r4 q"); only that many
  // bytes of a DCS body are kept, and a longer one ends unseen.
  using replyhook = std::function<void(std::string_view)>;
  void setreplyhook(replyhook hook) { reply_ = std::move(hook); }
  static constexpr std::size_t maxreply = 16;

  // Appends the PC key bytes of every key that is complete.
  void feed(std::string_view bytes, std::deque<std::uint8_t>& out);
  void feed(std::uint8_t byte, std::deque<std::uint8_t>& out);

  // Whether part of a key or string is held back waiting for more bytes.
  bool pending() const noexcept { return mode_ != mode::ground || utf8_.pending(); }
  // No more bytes came in time: a held Esc goes out as 27, any other
  // unfinished key or string is dropped.
  void flush(std::deque<std::uint8_t>& out);
  // Drops what is held, and the rest of it when that comes later: throwing
  // away typed-ahead keys must not cut a key string in two.
  void discard() noexcept;

 private:
  enum class mode : std::uint8_t {
    ground,
    escape,    // held_ holds an escape sequence from its Esc
    overlong,  // an escape sequence too long for a key, skipped to its end
    string,    // the body of a terminal string, dropped to its end
  };

  void ground(std::uint8_t b, std::deque<std::uint8_t>& out);
  void sequencebyte(std::uint8_t b, std::deque<std::uint8_t>& out);
  void stringbyte(std::uint8_t b);
  // A string's body byte, skipped: the one place that would look into one.
  void stringbody(std::uint8_t b) noexcept;
  // The string ended by its terminator: a short DCS body goes to the hook.
  void endstring(bool c1st);
  // A C1 control in UTF-8 that opens a sequence or a string, as its Esc form.
  bool c1opens(char32_t ch, std::deque<std::uint8_t>& out);
  void utf8byte(std::uint8_t b, bool drop, std::deque<std::uint8_t>& out);
  void complete(std::deque<std::uint8_t>& out);
  void toground() noexcept;
  std::optional<pckey> lookup(std::string_view seq) const;

  bool useutf8_ = true;
  // The terminal's own sequences: in the order taught until the first
  // lookup, then sorted, each sequence once with the key taught last.
  mutable std::vector<std::pair<std::string, pckey>> taught_;
  mutable bool taughtsorted_ = true;
  mousehook mouse_;
  replyhook reply_;

  mode mode_ = mode::ground;
  std::string held_;          // the escape sequence so far, from its Esc
  bool meta_ = false;         // an Esc came before the held sequence
  bool dropping_ = false;     // what is held was discarded: it ends without output
  bool afterstring_ = false;  // the held Esc ended a terminal string: its ST
  char stringopener_ = 0;     // the string's kind: ], P, _, ^ or X
  bool stringlead_ = false;   // the body's last byte was 0xC2, the lead of U+009C
  // The first bytes of a DCS body (one more for the lead of a UTF-8 ST),
  // and how many came, counted to two past what a reply may hold.
  std::array<char, maxreply + 1> replybody_{};
  std::size_t replylength_ = 0;
  utf8decoder utf8_;
  bool utf8drop_ = false;  // the character was typed with Alt or discarded
};

}  // namespace quintaro
