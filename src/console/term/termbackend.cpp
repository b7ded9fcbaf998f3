#include "console/term/termbackend.h"

// The terminal library's function-like macros (clear, move, erase...) would
// rewrite ordinary member calls.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "console/term/terminalstate.h"
#include "console/term/termprobe.h"
#include "errors/quoted.h"

namespace quintaro {

namespace {

SCREEN* terminalof(void* term) {
  return static_cast<SCREEN*>(term);
}

// A string capability as the terminal takes it raw: padding ("$<5>") is for
// the library's output routine only.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (!validcap(s)) return {};
  std::string out;
  for (std::string_view v(s); !v.empty();) {
    if (v.starts_with("$<")) {
      const auto close = v.find('>');
      if (close != std::string_view::npos) {
        v.remove_prefix(close + 1);
        continue;
      }
    }
    out += v.front();
    v.remove_prefix(1);
  }
  return out;
}

// Whether the locale's character set has the character and the terminal
// shows it in one cell.
bool localeshows(char32_t ch) {
  const auto w = static_cast<wchar_t>(ch);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return wcwidth(w) == 1 && std::wcrtomb(bytes, w, &state) != static_cast<std::size_t>(-1);
}

bool sameminute(const clockreading& a, const clockreading& b) {
  return a.minutes == b.minutes && a.hours == b.hours && a.day == b.day && a.month == b.month &&
         a.year == b.year;
}

}  // namespace

std::unique_ptr<termbackend> termbackend::open(std::string& failure) {
  std::unique_ptr<termbackend> term(new termbackend());
  if (!term->setup(failure)) {
    term->restore();
    return nullptr;
  }
  return term;
}

termbackend::~termbackend() {
  restore();
  if (term_ != nullptr) delscreen(terminalof(term_));
}

bool termbackend::setup(std::string& failure) {
  if (isatty(STDIN_FILENO) == 0) {
    failure = "standard input is not a terminal";
    return false;
  }
  if (isatty(STDOUT_FILENO) == 0) {
    failure = "standard output is not a terminal";
    return false;
  }
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    failure = "TERM is not set, so the terminal type is unknown";
    return false;
  }
  if (terminalstate::installed()) {
    failure = "the terminal is already in use";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
    failure = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  // Only the character set: numbers, for one, read and print the same in
  // every locale.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Until the library has its screen, an exit it makes on its own is a
  // refusal to start.
  struct librarysetup {
    librarysetup() { terminalstate::settingup(true); }
    ~librarysetup() { terminalstate::settingup(false); }
    librarysetup(const librarysetup&) = delete;
    librarysetup& operator=(const librarysetup&) = delete;
  };
  std::optional<librarysetup> settingup(std::in_place);
  if (!probeterminal(name, failure)) return false;

  // Before the library sets up, so that it installs no handlers of its own.
  if (!terminalstate::install(failure)) return false;
  timerfd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerfd_ < 0) {
    failure = std::string("cannot make a timer: ") + std::strerror(errno);
    return false;
  }

  SCREEN* term = newterm(name, stdout, stdin);
  if (term == nullptr) {
    failure = "cannot set up terminal type " + quoted(name);
    return false;
  }
  term_ = term;
  settingup.reset();
  set_term(term);
  // Until it has once been left, the library writes every cursor move out
  // at once; leaving it now, before anything is drawn, makes each update
  // one write.
  endwin();
  active_ = true;

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Keys are read from the descriptor here, never by the library; it must
  // not cut an update short when one is waiting.
  typeahead(-1);
  // The terminal's key strings in its database are those of keypad mode.
  keypad(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  setprogmode();

  if (has_colors() && start_color() == OK) {
    colours_ = choosecolourmode(COLORS, COLOR_PAIRS);
    // Pair 0, in which the library leaves the terminal after each update,
    // is then the terminal's own reset: fewer bytes per update.
    use_default_colors();
  }
  pairs_ = pairtable(colours_ == colourmode::mono ? 0 : COLOR_PAIRS);
  pairbyattr_.fill(-1);
  for (int a = 0; a < 256; ++a) styles_[a] = stylefor(static_cast<std::uint8_t>(a), colours_);
  glyphs_ = makeglyphs(localeshows, acslettersof(capability("acsc")));

  parser_.setutf8(utf8_);
  for (const terminfokey& k : terminfokeys()) {
    const char* s = tigetstr(k.capname);
    if (validcap(s)) parser_.addsequence(s, k.key);
  }
  parser_.setmousehook([this](const mousereport& m) { click(m); });
  // Clicks on a terminal that reports them; the library turns the reports
  // off and on again around endwin. Not on the Linux console, whose mouse
  // goes through a daemon that is not read here.
  if (validcap(tigetstr("kmous")) && std::string_view(name).substr(0, 5) != "linux" &&
      mousemask(BUTTON1_PRESSED, nullptr) != 0) {
    const char* xm = tigetstr("XM");
    mouseoff_ = validcap(xm) ? std::string(tiparm(xm, 0)) : std::string("\x1b[?1000l");
  }

  resize();
  armemergency();
  lastreturn_ = readsystemclock();
  return true;
}

void termbackend::setprogmode() {
  tcgetattr(STDIN_FILENO, &prog_);
  // Every key is a byte to the program: no flow control (Ctrl-S, Ctrl-Q),
  // no literal-next or discard (Ctrl-V, Ctrl-O), Enter stays 13. Ctrl-C,
  // Ctrl-Z and Ctrl-\ stay signals.
  prog_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
  prog_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  prog_.c_lflag |= ISIG;
  prog_.c_cc[VMIN] = 1;
  prog_.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &prog_);
  // So that the library's own mode changes agree.
  def_prog_mode();
}

void termbackend::armemergency() {
  const std::string reset = mouseoff_ + capability("rmkx") + capability("sgr0") + capability("op") +
                            capability("cnorm") + capability("rmcup");
  terminalstate::arm(STDIN_FILENO, saved_, reset);
}

void termbackend::restore() noexcept {
  terminalstate::disarm();
  if (active_) {
    active_ = false;
    if (!suspended_) endwin();
    // Not TCSADRAIN: a terminal that stopped reading must not hang the exit.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  terminalstate::uninstall();
  if (timerfd_ >= 0) {
    close(timerfd_);
    timerfd_ = -1;
  }
}

void termbackend::handlesignals(bool wakeup) {
  if (!wakeup && !terminalstate::anypending()) return;
  for (;;) {
    const unsigned got = terminalstate::takesignals();
    if (got == 0) return;
    for (unsigned fatal : {terminalstate::gotterm, terminalstate::gothup, terminalstate::gotquit})
      if ((got & fatal) != 0) throw fatalsignal{terminalstate::signalof(fatal)};
    if ((got & terminalstate::gotint) != 0) throw breakrequest{};
    if ((got & terminalstate::gottstp) != 0) {
      suspend();
      // The size may have changed while stopped.
      resize();
      continue;
    }
    if ((got & terminalstate::gotcont) != 0) reenter(false);
    if ((got & terminalstate::gotwinch) != 0) resize();
  }
}

void termbackend::suspend() {
  terminalstate::disarm();
  endwin();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  suspended_ = true;
  // Stop as the default action would; SIGCONT resumes here.
  struct sigaction stop {};
  struct sigaction mine {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &mine);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &mine, nullptr);
  reenter(true);
}

void termbackend::reenter(bool suspended) {
  if (suspended) {
    // The shell's modes may have been changed meanwhile; give back those.
    tcgetattr(STDIN_FILENO, &saved_);
    def_shell_mode();
    suspended_ = false;
  }
  // The library resumes its screen at the next update; the modes are ours,
  // and keypad mode is sent by the library only when it reads keys itself.
  tcsetattr(STDIN_FILENO, TCSANOW, &prog_);
  keypad(stdscr, TRUE);
  armemergency();
  repaintall_ = true;
  cursorvisible_ = -1;
}

void termbackend::resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS))
    resizeterm(size.ws_row, size.ws_col);
  repaintall_ = true;
}

bool termbackend::readinput(std::deque<std::uint8_t>& keys) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return true;
  if ((in.revents & POLLIN) != 0) {
    char bytes[512];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      feed(bytes, static_cast<std::size_t>(n), keys);
      return true;
    }
    // 0 is the end of the terminal; EIO a terminal that hung up.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }
  return (in.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void termbackend::feed(const char* bytes, std::size_t count, std::deque<std::uint8_t>& keys) {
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

void termbackend::flushesc(std::deque<std::uint8_t>& keys) {
  parser_.flush(keys);
  escdeadline_.reset();
}

void termbackend::click(const mousereport& m) {
  // A press of the first button, nothing else: no release, drag or wheel,
  // and none of buttons 8 to 11 (back, forward), which add 128 to 0 to 3.
  const bool press = !m.release && (m.buttons & (3 | 32 | 64 | 128)) == 0;
  if (!press || feeding_ == nullptr || notice_ || m.row >= screen::rows || m.col >= screen::cols)
    return;
  for (const int b : {0, static_cast<int>(clickcode), m.row, m.col})
    feeding_->push_back(static_cast<std::uint8_t>(b));
}

void termbackend::pollkeys(std::deque<std::uint8_t>& keys) {
  pollinput(keys, false);
}

void termbackend::pollinput(std::deque<std::uint8_t>& keys, bool always) {
  if (!active_) throw std::logic_error("the terminal was given back");
  handlesignals(false);
  // A repaint asks after every field it writes; asking the kernel that often
  // costs more than the repaint itself, and a key is still seen within
  // pollinterval, far below what a typist notices.
  const clock::time_point now = clock::now();
  if (!always && now < nextpoll_) return;
  nextpoll_ = now + pollinterval;
  if (!readinput(keys)) throw fatalsignal{SIGHUP};
  if (escdeadline_ && now >= *escdeadline_) flushesc(keys);
}

void termbackend::waitkeys(std::deque<std::uint8_t>& keys, const screen& shown, screenpos cursor,
                           bool idle) {
  pollinput(keys, true);
  if (!keys.empty()) return;  // a burst of keys: the screen can wait
  present(shown, cursor);
  if (idle) {
    const clockreading t = readsystemclock();
    // The minute changed while the caller painted: what it painted may
    // already be old, so let it paint again.
    if (!sameminute(t, lastreturn_)) {
      lastreturn_ = t;
      return;
    }
  }
  // Without the timer (an old kernel) a plain timeout does, blind to
  // changes of the clock.
  const std::optional<clock::time_point> blindminute =
      idle ? armminutetimer() : std::optional<clock::time_point>();
  for (;;) {
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {terminalstate::wakefd(), POLLIN, 0}, {timerfd_, POLLIN, 0}};
    std::optional<clock::time_point> until = escdeadline_;
    if (blindminute && (!until || *blindminute < *until)) until = blindminute;
    int timeout = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - clock::now()).count();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    const int ready = poll(fds, idle && !blindminute ? 3 : 2, timeout);
    if (ready < 0 && errno != EINTR)
      throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(errno));
    handlesignals(ready > 0 && fds[1].revents != 0);
    if (repaintall_) present(shown, cursor);
    if (ready > 0 && fds[0].revents != 0 && !readinput(keys)) throw fatalsignal{SIGHUP};
    if (escdeadline_ && clock::now() >= *escdeadline_) flushesc(keys);
    if (!keys.empty()) break;
    if (idle && !blindminute && ready > 0 && fds[2].revents != 0) {
      std::uint64_t expirations = 0;
      // ECANCELED when the clock was set: a reason to repaint as well.
      [[maybe_unused]] const ssize_t n = read(timerfd_, &expirations, sizeof expirations);
      break;
    }
    if (blindminute && clock::now() >= *blindminute) break;
  }
  lastreturn_ = readsystemclock();
}

std::optional<termbackend::clock::time_point> termbackend::armminutetimer() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  itimerspec at{};
  at.it_value.tv_sec = now.tv_sec - local.tm_sec + 60;
  // Absolute on the real clock, so that setting the clock wakes the wait.
  if (timerfd_settime(timerfd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0)
    return std::nullopt;
  const auto left =
      std::chrono::seconds(at.it_value.tv_sec - now.tv_sec) - std::chrono::nanoseconds(now.tv_nsec);
  return clock::now() + std::chrono::duration_cast<clock::duration>(left);
}

void termbackend::show(const screen& shown, screenpos cursor) {
  if (active_) present(shown, cursor);
}

void termbackend::present(const screen& shown, screenpos cursor) {
  const extent terminal{LINES, COLS};
  const extent need = usedextent(shown, cursor);
  if (repaintall_) {
    clearok(curscr, TRUE);
    werase(stdscr);
    havelast_ = false;
    notice_.reset();
    repaintall_ = false;
  }
  if (!fitsin(need, terminal)) {
    if (notice_ != terminal || noticeneed_ != need) shownotice(need, terminal);
    return;
  }
  if (notice_) {
    werase(stdscr);
    notice_.reset();
    havelast_ = false;
  }
  const int rows = std::min(screen::rows, terminal.rows);
  const int cols = std::min(screen::cols, terminal.cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!havelast_ || shown.at(r, c) != last_.at(r, c)) drawcell(r, c, shown.at(r, c));
  last_ = shown;
  havelast_ = true;
  wmove(stdscr, cursor.row, cursor.col);
  setcursorvisible(true);
  wnoutrefresh(stdscr);
  doupdate();
}

void termbackend::shownotice(extent need, extent terminal) {
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  for (const noticeline& line : sizenotice(need, terminal))
    mvwaddnstr(stdscr, line.row, line.col, line.text.c_str(), static_cast<int>(line.text.size()));
  notice_ = terminal;
  noticeneed_ = need;
  havelast_ = false;
  setcursorvisible(false);
  wnoutrefresh(stdscr);
  doupdate();
}

void termbackend::drawcell(int row, int col, const cell& c) {
  const glyph& g = glyphs_[c.ch];
  const cellstyle& style = styles_[c.attr];
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[2] = {L' ', L'\0'};
  if (!style.hidden) {
    text[0] = static_cast<wchar_t>(g.ch);
    if (g.linedraw) attrs |= A_ALTCHARSET;
  }
  cchar_t shape{};
  setcchar(&shape, text, attrs, static_cast<short>(pairof(c.attr)), nullptr);
  // The bottom-right cell of the terminal reports an error but is drawn.
  mvwadd_wch(stdscr, row, col, &shape);
}

int termbackend::pairof(std::uint8_t attr) {
  if (colours_ == colourmode::mono) return 0;
  if (pairbyattr_[attr] >= 0) return pairbyattr_[attr];
  const cellstyle& style = styles_[attr];
  const pairtable::result found = pairs_.find(style.fg, style.bg);
  if (found.isnew)
    init_pair(static_cast<short>(found.pair), static_cast<short>(style.fg),
              static_cast<short>(style.bg));
  pairbyattr_[attr] = found.pair;
  return found.pair;
}

void termbackend::setcursorvisible(bool visible) {
  if (cursorvisible_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorvisible_ = visible ? 1 : 0;
}

void termbackend::discardinput() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  parser_.reset();
  escdeadline_.reset();
}

void termbackend::bell() {
  beep();
}

clockreading termbackend::now() {
  return readsystemclock();
}

}  // namespace quintaro
