/*
 * Holds one note per kind and picks the one the frame shows. The array is searched from its start,
 * so the order of the `notekind` values is the priority.
 */
#include "scrhnd/framenotes.h"

#include <utility>

namespace quintaro {

void framenotes::put(notekind kind, std::string text, std::string brief, bool untilkey) {
  notes_[index(kind)] = {std::move(text), std::move(brief), untilkey};
}

void framenotes::clear(notekind kind) noexcept {
  notes_[index(kind)] = {};
}

void framenotes::keycame() noexcept {
  for (note& n : notes_)
    if (n.untilkey) n = {};
}

std::string_view framenotes::pick(int room) const noexcept {
  const auto fits = [room](const std::string& t) { return static_cast<int>(t.size()) <= room; };
  for (const note& n : notes_) {
    if (n.text.empty()) continue;
    if (fits(n.text)) return n.text;
    if (fits(n.brief)) return n.brief;
    // The first note found decides alone: a later kind is not tried, even if it would fit.
    return {};
  }
  return {};
}

void shownotes(const framenotes& notes, console& con) {
  con.showfootnote(notes.pick(con.footroom()));
}

}  // namespace quintaro
