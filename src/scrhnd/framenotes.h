#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quintaro {

// What may speak on the bottom line of the form window's frame, first
// first: why a key did nothing, a notice of the kept state or the settings,
// the history position, the copy just made.
enum class notekind : std::uint8_t { refusal, notice, history, copy };

// The notes that want the bottom frame line; the first kind that has one
// is shown, beside the mode mark and never over it.
class framenotes {
 public:
  // The note of `kind`, in place of its last one. `brief` stands in where
  // the window is too narrow for `text` (empty: nothing then). A note
  // `untilkey` goes at the next key; another stays until cleared.
  void put(notekind kind, std::string text, std::string brief = {}, bool untilkey = true);
  void clear(notekind kind) noexcept;
  bool has(notekind kind) const noexcept { return !notes_[index(kind)].text.empty(); }
  // A key came: the notes that last until the next key go.
  void keycame() noexcept;
  // The text to show in `room` cells: that of the first kind with a note,
  // or its brief form; empty when neither fits.
  std::string_view pick(int room) const noexcept;

 private:
  struct note {
    std::string text, brief;
    bool untilkey = true;
  };
  static std::size_t index(notekind k) noexcept { return static_cast<std::size_t>(k); }
  std::array<note, 4> notes_{};
};

// Brings the notes to the frame of the current window.
void shownotes(const framenotes& notes, console& con);

}  // namespace quintaro
