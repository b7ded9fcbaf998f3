#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/clock.h"
#include "console/screen.h"

namespace quintaro {

// One thing the user did, in the order done: a PC keyboard byte (an
// ordinary key's code, or 0 and then its extended code, as two items), a
// click of the first mouse button on a cell of the PC screen, or a paste
// (its text in code page 437).
struct inputitem {
  std::uint8_t key = 0;
  std::optional<screenpos> click;
  std::optional<std::string> paste;

  static inputitem ofkey(std::uint8_t b) { return {b, std::nullopt, std::nullopt}; }
  static inputitem ofclick(screenpos at) { return {0, at, std::nullopt}; }
  static inputitem ofpaste(std::string text) { return {0, std::nullopt, std::move(text)}; }
  bool isclick() const noexcept { return click.has_value(); }
  bool ispaste() const noexcept { return paste.has_value(); }
  friend bool operator==(const inputitem&, const inputitem&) = default;
};
using inputqueue = std::deque<inputitem>;

// What drives the console: a real terminal, or memory in tests.
class backend {
 public:
  virtual ~backend() = default;

  // Appends the input that has already arrived, without waiting.
  virtual void pollkeys(inputqueue& keys) = 0;

  // Brings the screen to the display and waits for input. With `idle` the
  // wait also ends when what the clock shows may have changed, so the caller
  // can repaint; otherwise it lasts until at least one item arrived.
  virtual void waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) = 0;

  // An idle wait ends by `until` at the latest (none: no such end), for a
  // job of the main loop that is due then.
  virtual void wakeby(std::optional<std::chrono::steady_clock::time_point> /*until*/) {}

  // Brings the screen to the display now, without waiting for keys: the
  // last words before the program ends.
  virtual void show(const screen& /*shown*/, screenpos /*cursor*/) {}

  // Drops key input that has arrived but is not yet in the console's queue.
  virtual void discardinput() = 0;

  // Puts a text (code page 437) on the system clipboard with the next
  // update; false when the display cannot take it.
  virtual bool copytoclipboard(std::string_view /*text*/) { return false; }

  virtual void bell() = 0;
  virtual clockreading now() = 0;
};

// Thrown by a backend when the user asks to break off the program (Ctrl-C):
// the program writes "Program interrupted" and ends.
struct breakrequest {};

// Thrown by a backend when a terminating signal arrived, or an end that is
// taken as one (a terminal that hung up is SIGHUP); the program restores the
// terminal and ends with 128 + signal, and writes `reason` where there is one.
struct fatalsignal {
  int signal = 0;
  std::string reason{};
};

}  // namespace quintaro
