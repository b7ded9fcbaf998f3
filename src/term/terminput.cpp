#include "term/terminput.h"

#define NCURSES_NOMACROS 1
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "console/console.h"
#include "console/pckey.h"
#include "console/screen.h"
#include "term/termprobe.h"
#include "term/tinfo.h"

namespace quintaro {

void terminput::setup(bool utf8) {
  parser_.setutf8(utf8);
  paste_ = pastesplitter(utf8);
  for (const terminfokey& k : terminfokeys()) {
    const char* s = tinfo::tigetstr(k.capname);
    if (validcap(s)) parser_.addsequence(s, k.key);
  }
  parser_.setmousehook([this](const mousereport& m) { click(m); });
  parser_.setreplyhook([this](std::string_view body) {
    if (auto style = cursorstylereply(body)) cursorstyle_ = style;
  });
}

bool terminput::poll(inputqueue& keys, bool always) {
  // A repaint asks after every field it writes; asking the kernel that often
  // costs more than the repaint itself, and a key is still seen within
  // pollinterval, far below what a typist notices.
  const clock::time_point now = clock::now();
  if (!always && now < nextpoll_) return true;
  nextpoll_ = now + pollinterval;
  if (!read(keys)) return false;
  expire(keys, now);
  return true;
}

bool terminput::read(inputqueue& keys, bool ready) {
  pollfd in{STDIN_FILENO, POLLIN, static_cast<short>(ready ? POLLIN : 0)};
  if (!ready && ::poll(&in, 1, 0) <= 0) return true;
  if ((in.revents & POLLIN) != 0) {
    char bytes[512];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      feed(bytes, static_cast<std::size_t>(n), keys);
      // All that had come is read: the repaint that follows need not ask
      // the kernel again at once.
      nextpoll_ = clock::now() + pollinterval;
      return true;
    }
    // 0 is the end of the terminal; EIO a terminal that hung up.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }
  return (in.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void terminput::feed(const char* bytes, std::size_t count, inputqueue& keys) {
  struct feeding {
    inputqueue*& to;
    ~feeding() { to = nullptr; }
  } during{feeding_ = &keys};
  const std::size_t before = keys.size();
  std::string pass;
  for (std::size_t i = 0; i < count; ++i) {
    const bool inpaste = paste_.inpaste();
    auto paste = paste_.feed(static_cast<std::uint8_t>(bytes[i]), pass);
    // Refused to its end, however large the terminal is made meanwhile.
    if (!inpaste && paste_.inpaste()) pasterefused_ = !origin_;
    if (paste) {
      parser_.feed(pass, parsed_);
      pass.clear();
      queueparsed(keys);
      putpaste(std::move(*paste), keys);
    }
  }
  parser_.feed(pass, parsed_);
  queueparsed(keys);
  if (!origin_) refuse(keys, before);
  // The Esc delay and the paste's time limit run from the last byte that came.
  const clock::time_point now = clock::now();
  lastinput_ = now;
  if (parser_.pending() || paste_.holding())
    escdeadline_ = now + (replyowed_ ? std::chrono::milliseconds(replyescdelay) : escdelay);
  else
    escdeadline_.reset();
  if (paste_.inpaste())
    pastedeadline_ = now + pastelimit;
  else
    pastedeadline_.reset();
}

std::optional<terminput::clock::time_point> terminput::deadline() const noexcept {
  if (escdeadline_ && pastedeadline_) return std::min(*escdeadline_, *pastedeadline_);
  return escdeadline_ ? escdeadline_ : pastedeadline_;
}

void terminput::putpaste(std::string text, inputqueue& keys) {
  if (std::exchange(pasterefused_, false)) {
    refused_ = true;
    return;
  }
  if (!text.empty()) keys.push_back(inputitem::ofpaste(std::move(text)));
}

void terminput::resumed() {
  const clock::time_point now = clock::now();
  if (escdeadline_) escdeadline_ = now + escdelay;
  if (pastedeadline_) pastedeadline_ = now + pastelimit;
}

void terminput::refuse(inputqueue& keys, std::size_t from) {
  // The form is hidden: only Esc may act on it (Ctrl-C and Ctrl-Z never
  // reach the keys).
  std::size_t kept = from;
  for (std::size_t i = from; i < keys.size(); ++i) {
    if (keys[i] == inputitem::ofkey(27)) {
      keys[kept++] = keys[i];
      continue;
    }
    if (keys[i] == inputitem::ofkey(0)) ++i;  // an extended key's code follows
    refused_ = true;
  }
  keys.resize(kept);
}

void terminput::queueparsed(inputqueue& keys) {
  takecontrols();
  for (const std::uint8_t b : parsed_) keys.push_back(inputitem::ofkey(b));
  parsed_.clear();
}

void terminput::takecontrols() {
  // The parser puts an extended key's 0 and code in together.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < parsed_.size(); ++i) {
    const std::uint8_t b = parsed_[i];
    if (b == 0 && i + 1 < parsed_.size()) {
      parsed_[kept++] = b;
      parsed_[kept++] = parsed_[++i];
      continue;
    }
    if (b == pcbyte::ctrlc) {
      break_ = true;
      continue;
    }
    if (b == pcbyte::ctrlz) {
      suspend_ = true;
      continue;
    }
    parsed_[kept++] = b;
  }
  parsed_.resize(kept);
}

void terminput::expire(inputqueue& keys, clock::time_point now) {
  if (escdeadline_ && now >= *escdeadline_) flushesc(keys);
  if (pastedeadline_ && now >= *pastedeadline_) {
    const std::size_t before = keys.size();
    if (auto paste = paste_.endpaste()) putpaste(std::move(*paste), keys);
    if (!origin_) refuse(keys, before);
    pastedeadline_.reset();
  }
}

void terminput::flushesc(inputqueue& keys) {
  std::string held;
  paste_.flushheld(held);
  parser_.feed(held, parsed_);
  parser_.flush(parsed_);
  queueparsed(keys);
  escdeadline_.reset();
}

void terminput::click(const mousereport& m) {
  // A press of the first button, nothing else: no release, drag or wheel,
  // and none of buttons 8 to 11 (back, forward), which add 128 to 0 to 3.
  const bool press = !m.release && (m.buttons & (3 | 32 | 64 | 128)) == 0;
  if (!press || feeding_ == nullptr || !origin_) return;
  const int row = m.row - origin_->row;
  const int col = m.col - origin_->col;
  if (row < 0 || col < 0 || row >= screen::rows || col >= screen::cols) return;
  queueparsed(*feeding_);  // the keys before it go first
  feeding_->push_back(inputitem::ofclick({row, col}));
}

void terminput::discard() {
  // What has arrived goes through the parser and is thrown away there, so
  // that a key string the flush would cut in two is dropped whole, its tail
  // too when that comes later.
  inputqueue gone;
  const bool refused = refused_;  // keys thrown away are not refused
  for (int reads = 0; reads < 64 && readable(); ++reads)
    if (!read(gone)) break;
  refused_ = refused;
  // Bytes held as the start of a paste marker are the start of a key string
  // to the parser too.
  std::string held;
  paste_.flushheld(held);
  parser_.feed(held, parsed_);
  // Thrown away with the rest, Ctrl-C and Ctrl-Z still act.
  takecontrols();
  parsed_.clear();
  parser_.discard();
  if (!parser_.pending()) escdeadline_.reset();
}

bool terminput::readable() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

}  // namespace quintaro
