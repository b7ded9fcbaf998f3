#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/screen.h"

namespace quintaro {

// The queue of what the user did, as the console hands it out: PC key
// bytes (an extended code after its 0, Ctrl-Z and Ctrl-P by their rules),
// clicks and pastes, each taken only when it is next.
class keyqueue {
 public:
  explicit keyqueue(backend& driver) : driver_(&driver) {}

  // The next key byte, waiting for one (the display shows `shown` meanwhile).
  // Ctrl-Z (26) has no result; Ctrl-P (16) is skipped.
  std::optional<std::uint8_t> getkeybyte(const screen& shown, screenpos cursor);
  // Whether a key is waiting; takes none. A click counts as a key.
  bool keywaiting();
  // Takes the paste that is next: its text.
  std::optional<std::string> takepaste();
  // Takes a Ctrl-Ins that is next, the request to copy: whether there was one.
  bool takecopyrequest();
  // Whether the next input is a mouse click.
  bool clickwaiting();
  // Takes the click that is next: its screen cell.
  std::optional<screenpos> takeclick();
  // Every waiting key is discarded.
  void discard();
  // Rests until a key arrives or the clock may show something new.
  void idle(const screen& shown, screenpos cursor);

 private:
  bool clickinfront() const noexcept;
  // Whether a click or a paste is in front of the queue.
  bool iteminfront() const noexcept;

  backend* driver_;
  inputqueue keys_;
  bool extended_ = false;  // the next byte is an extended code
};

}  // namespace quintaro
