#include "support/memorybackend.h"

#include <stdexcept>

namespace quintaro {

namespace {
constexpr int maxendings = 50;
constexpr std::uint8_t esc = 27;
}  // namespace

void memorybackend::typeahead(std::string_view bytes) {
  arrived_.insert(arrived_.end(), bytes.begin(), bytes.end());
}

void memorybackend::type(std::string_view bytes) {
  batches_.emplace_back(bytes);
}

void memorybackend::pollkeys(std::deque<std::uint8_t>& keys) {
  if (arrived_.empty()) return;
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

void memorybackend::waitkeys(std::deque<std::uint8_t>& keys, const screen& shown,
                             screenpos /*cursor*/, bool /*idle*/) {
  ++waits_;
  shown_ = shown;
  if (arrived_.empty()) {
    if (!batches_.empty()) {
      typeahead(batches_.front());
      batches_.pop_front();
    } else {
      if (++endings_ > maxendings) throw std::logic_error("memory backend: script used up");
      arrived_.push_back(esc);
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
