/*
 * Serves queued input from the front, and the take and waiting calls poll the driver only when the
 * queue is empty. When getkeybyte returns a 0 it sets extended_, so the next byte belongs to the
 * same key. Until that byte is read, the click, paste and copy calls take nothing.
 */
#include "console/keyqueue.h"

#include <utility>

#include "console/pckey.h"

namespace quintaro {

bool keyqueue::clickinfront() const noexcept {
  return !extended_ && !keys_.empty() && keys_.front().isclick();
}

bool keyqueue::iteminfront() const noexcept {
  return !extended_ && !keys_.empty() && (keys_.front().isclick() || keys_.front().ispaste());
}

std::optional<std::string> keyqueue::takepaste() {
  if (keys_.empty()) driver_->pollkeys(keys_);
  if (extended_ || keys_.empty() || !keys_.front().ispaste()) return std::nullopt;
  // Moved out first, because pop_front destroys the item that owns the text.
  std::string text = std::move(*keys_.front().paste);
  keys_.pop_front();
  return text;
}

bool keyqueue::takecopyrequest() {
  if (keys_.empty()) driver_->pollkeys(keys_);
  // Ctrl-Ins is two items, 0 then 146. With only the 0 queued the answer is false and it stays
  // there.
  if (extended_ || keys_.size() < 2 || keys_[0] != inputitem::ofkey(0) ||
      keys_[1] != inputitem::ofkey(pcext::ctrlins))
    return false;
  keys_.erase(keys_.begin(), keys_.begin() + 2);
  return true;
}

bool keyqueue::clickwaiting() {
  if (keys_.empty()) driver_->pollkeys(keys_);
  return clickinfront();
}

std::optional<screenpos> keyqueue::takeclick() {
  if (!clickwaiting()) return std::nullopt;
  const screenpos at = *keys_.front().click;
  keys_.pop_front();
  return at;
}

std::optional<std::uint8_t> keyqueue::getkeybyte(const screen& shown, screenpos cursor) {
  for (;;) {
    // Waiting repeats until something is queued, so front() below has an item.
    if (keys_.empty()) driver_->pollkeys(keys_);
    while (keys_.empty()) driver_->waitkeys(keys_, shown, cursor, false);
    // A reader of keys has no use for a click or a paste.
    if (iteminfront()) {
      keys_.pop_front();
      continue;
    }
    const std::uint8_t b = keys_.front().key;
    keys_.pop_front();
    // The byte after a 0 is an extended code and is never filtered.
    if (extended_) {
      extended_ = false;
      return b;
    }
    if (b == 0) extended_ = true;
    // Ctrl-Z is already off the queue, so the next call reads past it.
    if (b == pcbyte::ctrlz) return std::nullopt;
    if (b == pcbyte::ctrlp) continue;
    return b;
  }
}

bool keyqueue::keywaiting() {
  if (keys_.empty()) driver_->pollkeys(keys_);
  return !keys_.empty();
}

void keyqueue::discard() {
  keys_.clear();
  // Otherwise the next byte typed would pass as an extended code.
  extended_ = false;
  driver_->discardinput();
}

void keyqueue::idle(const screen& shown, screenpos cursor) {
  driver_->waitkeys(keys_, shown, cursor, true);
}

}  // namespace quintaro
