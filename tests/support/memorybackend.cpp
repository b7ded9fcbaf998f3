/*
 * Plays a scripted user for the program under test. Keys in arrived_ go out at the next poll or
 * wait, while a batch in batches_ moves there only when a wait finds arrived_ empty. Each wait
 * keeps a copy of the screen, so a test sees what was displayed last.
 */
#include "support/memorybackend.h"

#include <stdexcept>
#include <utility>

namespace quintaro {

namespace {
constexpr int maxendings = 50;
constexpr std::uint8_t esc = 27;

std::vector<inputitem> keysof(std::string_view bytes) {
  std::vector<inputitem> items;
  for (const char c : bytes) items.push_back(inputitem::ofkey(static_cast<std::uint8_t>(c)));
  return items;
}
}  // namespace

void memorybackend::typeahead(std::string_view bytes) {
  typeahead(keysof(bytes));
}

void memorybackend::typeahead(const std::vector<inputitem>& items) {
  arrived_.insert(arrived_.end(), items.begin(), items.end());
}

void memorybackend::type(std::string_view bytes) {
  batches_.push_back(keysof(bytes));
}

void memorybackend::type(std::vector<inputitem> items) {
  batches_.push_back(std::move(items));
}

void memorybackend::pollkeys(inputqueue& keys) {
  if (arrived_.empty()) return;
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

void memorybackend::waitkeys(inputqueue& keys, const screen& shown, screenpos /*cursor*/,
                             bool /*idle*/) {
  ++waits_;
  shown_ = shown;
  // Typed-ahead keys go first, so a wait never joins them with a typed batch.
  if (arrived_.empty()) {
    if (!batches_.empty()) {
      typeahead(batches_.front());
      batches_.pop_front();
    } else {
      // Esc is delivered 50 times; the next wait throws, so a program that ignores Esc fails
      // instead of hanging.
      if (++endings_ > maxendings) throw std::logic_error("memory backend: script used up");
      arrived_.push_back(inputitem::ofkey(esc));
    }
  }
  pollkeys(keys);
}

void memorybackend::show(const screen& shown, screenpos /*cursor*/) {
  shown_ = shown;
}

bool memorybackend::copytoclipboard(std::string_view text) {
  if (!clipboard_) return false;
  copied_.emplace_back(text);
  return true;
}

void memorybackend::discardinput() {
  arrived_.clear();
}

}  // namespace quintaro
