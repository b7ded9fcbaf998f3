#include "console/term/terminput.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "console/term/termprobe.h"

namespace quintaro {

void terminput::setup(bool utf8) {
  parser_.setutf8(utf8);
  for (const terminfokey& k : terminfokeys()) {
    const char* s = tigetstr(k.capname);
    if (validcap(s)) parser_.addsequence(s, k.key);
  }
  parser_.setmousehook([this](const mousereport& m) { click(m); });
}

bool terminput::poll(std::deque<std::uint8_t>& keys, bool always) {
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

bool terminput::read(std::deque<std::uint8_t>& keys) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 0) <= 0) return true;
  if ((in.revents & POLLIN) != 0) {
    char bytes[512];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      feed(bytes, static_cast<std::size_t>(n), keys);
      return true;
    }
    // 0 is the end of the terminal; EIO a terminal that hung up.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }
  return (in.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void terminput::feed(const char* bytes, std::size_t count, std::deque<std::uint8_t>& keys) {
  struct feeding {
    std::deque<std::uint8_t>*& to;
    ~feeding() { to = nullptr; }
  } during{feeding_ = &keys};
  parser_.feed(std::string_view(bytes, count), keys);
  // The Esc delay runs from the last byte that came.
  if (parser_.pending())
    escdeadline_ = clock::now() + escdelay;
  else
    escdeadline_.reset();
}

void terminput::expire(std::deque<std::uint8_t>& keys, clock::time_point now) {
  if (escdeadline_ && now >= *escdeadline_) flushesc(keys);
}

void terminput::flushesc(std::deque<std::uint8_t>& keys) {
  parser_.flush(keys);
  escdeadline_.reset();
}

void terminput::click(const mousereport& m) {
  // A press of the first button, nothing else: no release, drag or wheel,
  // and none of buttons 8 to 11 (back, forward), which add 128 to 0 to 3.
  const bool press = !m.release && (m.buttons & (3 | 32 | 64 | 128)) == 0;
  if (!press || feeding_ == nullptr || !clicks_ || m.row >= screen::rows || m.col >= screen::cols)
    return;
  for (const int b : {0, static_cast<int>(clickcode), m.row, m.col})
    feeding_->push_back(static_cast<std::uint8_t>(b));
}

void terminput::discard() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  parser_.reset();
  escdeadline_.reset();
}

}  // namespace quintaro
