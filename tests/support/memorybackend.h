#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace quintaro {

// A console backend in memory, for tests: scripted key bytes, a fixed clock,
// a count of bells and of screens brought to the display.
//
// Input comes in batches. `typeahead` input is waiting at once; each batch
// given to `type` arrives when the program next rests (an idle wait or a
// wait for a key), as a user types after looking at the screen. A batch is
// key bytes, or input items (clicks among them). When the script is used up,
// a rest delivers Esc (27) so a run always ends; a program that keeps
// resting after that gets std::logic_error.
class memorybackend : public backend {
 public:
  void typeahead(std::string_view bytes);
  void typeahead(const std::vector<inputitem>& items);
  void type(std::string_view bytes);
  void type(std::vector<inputitem> items);
  void setclock(const clockreading& reading) { clock_ = reading; }

  int bells() const noexcept { return bells_; }
  int waits() const noexcept { return waits_; }
  // The screen as it was last brought to the display.
  const screen& shown() const noexcept { return shown_; }

  void pollkeys(inputqueue& keys) override;
  void waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) override;
  void show(const screen& shown, screenpos cursor) override;
  void discardinput() override;
  bool copytoclipboard(std::string_view text) override;
  void bell() override { ++bells_; }
  // Off: the clipboard is refused, as on a terminal that cannot take it.
  void setclipboard(bool on) noexcept { clipboard_ = on; }
  // Every text put on the clipboard, in order.
  const std::vector<std::string>& copied() const noexcept { return copied_; }
  clockreading now() override { return clock_; }

 private:
  inputqueue arrived_;
  std::deque<std::vector<inputitem>> batches_;
  clockreading clock_{2026, 12, 25, 14, 30, 0, 0};
  screen shown_;
  int bells_ = 0;
  int waits_ = 0;
  int endings_ = 0;
  bool clipboard_ = true;
  std::vector<std::string> copied_;
};

}  // namespace quintaro
