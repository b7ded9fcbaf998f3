#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/term/keyparser.h"
#include "console/term/termglyph.h"
#include "console/term/termlayout.h"
#include "console/term/termstyle.h"

namespace quintaro {

// The console on a real terminal, through the terminal database: the PC
// screen in the terminal's top-left corner on its alternate screen, keys read
// from standard input and decoded to PC key bytes, signals turned into
// breakrequest and fatalsignal. One per process.
class termbackend final : public backend {
 public:
  // Takes over the terminal on standard input and output. Fails, with a
  // one-line reason, when either is not a terminal, TERM is unset or names
  // a terminal the database does not know or that cannot move the cursor.
  static std::unique_ptr<termbackend> open(std::string& failure);

  termbackend(const termbackend&) = delete;
  termbackend& operator=(const termbackend&) = delete;
  ~termbackend() override;

  // Gives the terminal back as it was: modes, cursor, colours, the shell's
  // screen; the signal handlers are removed. Safe to call more than once and
  // after any exception; afterwards the backend must not be used.
  void restore() noexcept;

  void pollkeys(std::deque<std::uint8_t>& keys) override;
  void waitkeys(std::deque<std::uint8_t>& keys, const screen& shown, screenpos cursor,
                bool idle) override;
  void show(const screen& shown, screenpos cursor) override;
  void discardinput() override;
  void bell() override;
  clockreading now() override;

  // A lone Esc is taken as the Esc key after this much silence. Terminals
  // send a key's whole string at once, so this only has to cover a string
  // split on its way; short, so that Esc ends the program at once.
  static constexpr std::chrono::milliseconds escdelay{25};
  // How often a repaint may ask the kernel whether a key has come.
  static constexpr std::chrono::microseconds pollinterval{100};

 private:
  using clock = std::chrono::steady_clock;

  termbackend() = default;
  bool setup(std::string& failure);

  void handlesignals(bool wakeup);
  void suspend();
  void reenter(bool suspended);
  void resize();
  void setprogmode();

  // pollkeys, which asks the kernel at most every pollinterval unless `always`.
  void pollinput(std::deque<std::uint8_t>& keys, bool always);
  // Reads what has arrived without waiting; false when the terminal is gone.
  bool readinput(std::deque<std::uint8_t>& keys);
  void feed(const char* bytes, std::size_t count, std::deque<std::uint8_t>& keys);
  void flushesc(std::deque<std::uint8_t>& keys);
  void click(const mousereport& m);

  void present(const screen& shown, screenpos cursor);
  void drawcell(int row, int col, const cell& c);
  void shownotice(extent need, extent terminal);
  int pairof(std::uint8_t attr);
  void setcursorvisible(bool visible);
  // Sets the timer to the next minute of the local clock; when it cannot,
  // gives the time to wait for instead.
  std::optional<clock::time_point> armminutetimer();
  void armemergency();

  void* term_ = nullptr;  // the terminal library's SCREEN
  bool active_ = false;
  bool suspended_ = false;
  termios saved_{};  // the modes found at start (or at the last resume)
  termios prog_{};   // the program's own modes

  keyparser parser_;
  std::deque<std::uint8_t>* feeding_ = nullptr;  // where a click goes while feeding
  std::string mouseoff_;                         // empty: clicks are not reported
  std::optional<clock::time_point> escdeadline_;
  clock::time_point nextpoll_{};

  colourmode colours_ = colourmode::mono;
  pairtable pairs_{0};
  std::array<int, 256> pairbyattr_{};  // -1: not looked up yet
  std::array<cellstyle, 256> styles_{};
  glyphset glyphs_{};
  bool utf8_ = false;

  screen last_;                   // what the terminal shows of the PC screen
  bool havelast_ = false;         // false: draw every cell
  bool repaintall_ = true;        // the terminal's own picture is unknown: clear it
  std::optional<extent> notice_;  // the size the notice was drawn for
  extent noticeneed_{};
  int cursorvisible_ = -1;

  int timerfd_ = -1;
  clockreading lastreturn_{};  // the clock when a wait last gave control back
};

}  // namespace quintaro
