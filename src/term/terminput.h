#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "console/backend.h"
#include "console/screen.h"
#include "term/keyparser.h"
#include "term/pastereader.h"

namespace quintaro {

// Keys from the terminal: the bytes on standard input decoded to PC key
// bytes, a lone Esc taken as the Esc key once its deadline has passed, and
// a press of the first mouse button turned into a click item of its own
// with its PC screen cell.
class terminput {
 public:
  using clock = std::chrono::steady_clock;

  // A lone Esc is taken as the Esc key after this much silence. Terminals
  // send a key's whole string at once, so this only has to cover a string
  // split on its way; short, so that Esc ends the program at once.
  static constexpr std::chrono::milliseconds escdelay{25};
  // While the terminal owes a reply (a string that starts with Esc P), a
  // lone Esc is held this long to see whether the P follows: a reply split
  // on its way is taken whole, never as the Esc key. More than the 100 ms a
  // split reply takes at worst, for a loaded machine.
  static constexpr std::chrono::milliseconds replyescdelay{150};
  // How often a repaint may ask the kernel whether a key has come.
  static constexpr std::chrono::microseconds pollinterval{100};
  // A bracketed paste whose end marker has not come after this much
  // silence ends without it: a broken terminal must not leave the keys that
  // follow inside a paste.
  static constexpr std::chrono::milliseconds pastelimit{500};

  terminput() = default;
  terminput(const terminput&) = delete;
  terminput& operator=(const terminput&) = delete;

  // Learns the key strings of the terminal the library has set up.
  void setup(bool utf8);

  // What has arrived, without waiting, asking the kernel at most every
  // pollinterval unless `always`; a lone Esc past its deadline goes out.
  // False when the terminal is gone.
  bool poll(inputqueue& keys, bool always);
  // Whether a poll without `always` would look at the terminal again.
  bool due() const noexcept { return clock::now() >= nextpoll_; }
  // Reads what has arrived without waiting (`ready`: a poll just said
  // something has); false when the terminal is gone.
  bool read(inputqueue& keys, bool ready = false);
  // A lone Esc held past its deadline goes out as the Esc key.
  void expire(inputqueue& keys, clock::time_point now);
  // When a held lone Esc becomes the Esc key, or a paste without its end
  // marker ends; none while nothing is held.
  std::optional<clock::time_point> deadline() const noexcept;
  // Drops what has arrived and anything held, and the rest of a key string
  // begun.
  void discard();
  // Whether the terminal owes a reply, which holds a lone Esc longer.
  void replyowed(bool owed) noexcept { replyowed_ = owed; }
  // When the last bytes came from the terminal; none before any.
  std::optional<clock::time_point> lastinput() const noexcept { return lastinput_; }
  // Where the screen's top-left cell stands on the terminal, for clicks;
  // none while a notice stands in its place, when clicks are dropped and
  // keys other than Esc refused.
  void screenat(std::optional<screenpos> origin) noexcept { origin_ = origin; }
  // The cursor style the terminal reported (DECSCUSR 0 to 6) since the
  // last call; the reply is never taken for keys.
  std::optional<int> takecursorstyle() noexcept {
    return std::exchange(cursorstyle_, std::nullopt);
  }
  // Whether keys were refused since the last call.
  bool takerefused() noexcept { return std::exchange(refused_, false); }
  // Whether Ctrl-C (the break) or Ctrl-Z (suspend) was typed since the last
  // call. Neither goes into the keys, and both act behind the size notice
  // too; inside a paste they are dropped as every control is.
  bool takebreak() noexcept { return std::exchange(break_, false); }
  bool takesuspend() noexcept { return std::exchange(suspend_, false); }
  // The program ran again after being stopped: the Esc delay and a paste's
  // time limit count only time it runs, and start again.
  void resumed();

 private:
  void feed(const char* bytes, std::size_t count, inputqueue& keys);
  void flushesc(inputqueue& keys);
  static bool readable();
  // Drops the keys from `from` on but Esc.
  void refuse(inputqueue& keys, std::size_t from);
  // The parsed key bytes to the end of `keys`.
  void queueparsed(inputqueue& keys);
  // Takes Ctrl-C and Ctrl-Z out of the parsed key bytes.
  void takecontrols();
  void click(const mousereport& m);
  void putpaste(std::string text, inputqueue& keys);

  keyparser parser_;
  std::deque<std::uint8_t> parsed_;  // key bytes from the parser, not yet queued
  inputqueue* feeding_ = nullptr;    // where a click goes while feeding
  pastesplitter paste_{true};
  std::optional<clock::time_point> pastedeadline_;
  std::optional<screenpos> origin_{screenpos{}};
  bool refused_ = false;
  bool break_ = false;
  bool suspend_ = false;
  bool pasterefused_ = false;  // the paste under way began while keys were refused
  std::optional<int> cursorstyle_;
  std::optional<clock::time_point> escdeadline_;
  std::optional<clock::time_point> lastinput_;
  bool replyowed_ = false;
  clock::time_point nextpoll_{};
};

}  // namespace quintaro
