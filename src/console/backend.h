#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "console/clock.h"
#include "console/screen.h"

namespace quintaro {

// What drives the console: a real terminal, or memory in tests. Key bytes are
// PC keyboard bytes: an ordinary key's code, or 0 followed by its extended code.
class backend {
 public:
  virtual ~backend() = default;

  // Appends the key bytes that have already arrived, without waiting.
  virtual void pollkeys(std::deque<std::uint8_t>& keys) = 0;

  // Brings the screen to the display and waits for key bytes. With `idle`
  // the wait also ends when what the clock shows may have changed, so the
  // caller can repaint; otherwise it lasts until at least one byte arrived.
  virtual void waitkeys(std::deque<std::uint8_t>& keys, const screen& shown, screenpos cursor,
                        bool idle) = 0;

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

// Thrown by a backend when a terminating signal arrived; the program restores
// the terminal and ends with 128 + signal.
struct fatalsignal {
  int signal = 0;
};

}  // namespace quintaro
