#include "term/termbackend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "term/emergencyrestore.h"
#include "term/signals.h"
#include "term/termenv.h"
#include "term/termprobe.h"
#include "text/base64.h"
#include "text/exporttext.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

// Far more than the terminal library takes to read an entry.
constexpr std::size_t setuproom = 64 * 1024;

// The terminal on standard output opened once more, non-blocking for the
// program alone (the shell's open file is left as it is); standard output
// itself where that cannot be done.
int openoutput() {
  struct stat was {};
  struct stat now {};
  const int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && fstat(STDOUT_FILENO, &was) == 0 && fstat(fd, &now) == 0 && S_ISCHR(now.st_mode) &&
      now.st_rdev == was.st_rdev)
    return fd;
  if (fd >= 0) close(fd);
  return STDOUT_FILENO;
}

bool sameminute(const clockreading& a, const clockreading& b) {
  return a.minutes == b.minutes && a.hours == b.hours && a.day == b.day && a.month == b.month &&
         a.year == b.year;
}

}  // namespace

std::unique_ptr<termbackend> termbackend::open(std::string& failure,
                                               std::optional<std::string_view> theme) {
  std::unique_ptr<termbackend> term(new termbackend());
  if (!term->setup(failure, theme)) {
    term->restore();
    return nullptr;
  }
  return term;
}

termbackend::~termbackend() {
  restore();
  if (loaded_) releaseterminal();
}

bool termbackend::setup(std::string& failure, std::optional<std::string_view> theme) {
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
  if (signals::installed()) {
    failure = "the terminal is already in use";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
    failure = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  const termenv env = readtermenv();
  // Until the library has its screen, an exit it makes on its own is a
  // refusal to start.
  struct librarysetup {
    librarysetup() { emergency::settingup(true); }
    ~librarysetup() { emergency::settingup(false); }
    librarysetup(const librarysetup&) = delete;
    librarysetup& operator=(const librarysetup&) = delete;
  };
  std::optional<librarysetup> settingup(std::in_place);
  // The terminal library leaves some of its allocations unchecked while it
  // reads the entry and its names, and crashes when one fails: it gets its
  // room, or the program refuses to start.
  if (void* room = std::malloc(setuproom)) {
    std::free(room);
  } else {
    failure = "not enough memory to set up the terminal";
    return false;
  }
  if (!probeterminal(name, failure)) return false;
  loaded_ = true;
  termcaps caps = termcaps::load(name);
  settingup.reset();
  if (env.nocolour) dropcolours(caps);

  if (!signals::install(failure)) return false;
  outfd_ = openoutput();
  if (!minute_.open()) {
    failure = std::string("cannot make a timer: ") + std::strerror(errno);
    return false;
  }

  // Mouse reports might reach GNU screen, so the mouse stays off there.
  modes_ = termmodes::choose(caps, name, env.gnuscreen);
  if (clipboardpasses(env)) clipboardcap_ = caps.clipboard;
  utf8_ = env.utf8;
  output_.setup(caps, choosetheme(theme, env));
  output_.writeto(outfd_, signals::stopfd());
  input_.setup(env.utf8);
  shapes_.setup(caps);
  active_ = true;
  setprogmode();
  // The modes go out with the first picture, in its one write.
  output_.prefix(modes_.enter());
  // The question for the cursor's style goes with it too; until the answer
  // comes the cursor keeps the style it has, and the picture does not wait.
  if (const std::string question = shapes_.ask(); !question.empty()) {
    output_.holdshapes();
    output_.prefix(question);
    // Until it is answered, nothing of the shape to give back.
    modes_.setoff(modename::cursor, shapes_.offunanswered());
    input_.replyowed(true);
  }
  resize();
  armemergency();
  lastreturn_ = clock_.read();
  return true;
}

void termbackend::setprogmode() {
  tcgetattr(STDIN_FILENO, &prog_);
  // Every key is a byte to the program: no flow control (Ctrl-S, Ctrl-Q),
  // no literal-next or discard (Ctrl-V, Ctrl-O), Enter stays 13, Ctrl-\ is
  // a character. Ctrl-C and Ctrl-Z are keys too (terminput): as signals the
  // kernel would act on them inside a paste and throw away the keys queued
  // before them.
  prog_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
  prog_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  prog_.c_cc[VMIN] = 1;
  prog_.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &prog_);
}

void termbackend::armemergency() {
  if (!emergency::arm(outfd_, STDIN_FILENO, saved_, output_.parking() + modes_.leave()))
    throw std::bad_alloc();
}

void termbackend::leave() noexcept {
  // Nothing was switched on yet when the first picture never went out.
  if (output_.holding()) {
    output_.drop();
    return;
  }
  // A copy made just before the end still reaches the clipboard.
  const std::string bytes = std::exchange(clipboard_, {}) + output_.parking() + modes_.leave();
  emergency::lastwrite(outfd_, bytes);
}

void termbackend::restore() noexcept {
  emergency::disarm();
  if (active_) {
    active_ = false;
    if (!suspended_) {
      takeowedreply();
      leave();
    }
    // Not TCSADRAIN: a terminal that stopped reading must not hang the exit.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  signals::uninstall();
  minute_.close();
  if (outfd_ > STDERR_FILENO) close(outfd_);
  outfd_ = -1;
}

void termbackend::handlesignals(bool wakeup) {
  if (!wakeup && !signals::anypending()) return;
  for (;;) {
    const unsigned got = signals::takesignals();
    if (got == 0) return;
    if ((got & signals::gotend) != 0) throw fatalsignal{signals::endsignal()};
    if ((got & signals::gotint) != 0) throw breakrequest{};
    if ((got & signals::gottstp) != 0) {
      suspend();
      // The size may have changed while stopped.
      resize();
      continue;
    }
    if ((got & signals::gotcont) != 0) reenter(false);
    if ((got & signals::gotwinch) != 0) resize();
  }
}

void termbackend::handlecontrols() {
  if (input_.takerefused()) output_.bell();
  if (input_.takebreak()) throw breakrequest{};
  // Ctrl-Z stops only where SIGTSTP would: not when it was ignored at start.
  if (input_.takesuspend() && !signals::ignoredatstart(SIGTSTP)) {
    suspend();
    resize();
  }
}

void termbackend::suspend() {
  emergency::disarm();
  takeowedreply();
  leave();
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
    suspended_ = false;
    output_.prefix(modes_.enter());
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &prog_);
  armemergency();
  output_.invalidate();
  input_.resumed();
}

void termbackend::resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    output_.resize({size.ws_row, size.ws_col});
  else
    output_.invalidate();
  // Where the shell's output goes on depends on the size.
  if (active_ && !suspended_) armemergency();
}

void termbackend::pollkeys(inputqueue& keys) {
  // A repaint asks after every field: within pollinterval of the last look
  // the answer is that look's, and signals wait for the next look too.
  if (!input_.due()) return;
  pollinput(keys, false);
}

void termbackend::pollinput(inputqueue& keys, bool always) {
  if (!active_) throw std::logic_error("the terminal was given back");
  handlesignals(false);
  if (!input_.poll(keys, always)) throw fatalsignal{SIGHUP};
  handlecontrols();
  learnshape();
}

bool termbackend::learnshape() {
  const clock::time_point now = clock::now();
  const auto got = shapes_.learn(input_.takecursorstyle(), now);
  input_.replyowed(shapes_.owed(now));
  if (!got) return false;
  output_.setshapes(got->block, got->line);
  modes_.setoff(modename::cursor, got->off);
  if (!suspended_) armemergency();
  return true;
}

void termbackend::takeowedreply() noexcept {
  try {
    const clock::time_point start = clock::now();
    const auto until = shapes_.owedtill(input_.lastinput().value_or(start), start);
    if (!until) return;
    // What comes meanwhile is thrown away: the program is on its way out.
    inputqueue gone;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - clock::now()).count();
      if (left <= 0) return;
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, static_cast<int>(left)) <= 0 || (in.revents & POLLIN) == 0) return;
      if (!input_.read(gone, true)) return;
      gone.clear();
      if (input_.takecursorstyle()) return;
    }
  } catch (...) {
    // Out of memory for the bytes: the way out goes on without them.
  }
}

void termbackend::waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) {
  // A key that came in the last pollinterval is seen after this update.
  pollinput(keys, false);
  if (!keys.empty()) return;  // a burst of keys: the screen can wait
  present(shown, cursor);
  if (idle) {
    const clockreading t = clock_.read();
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
      idle ? minute_.arm() : std::optional<clock::time_point>();
  for (;;) {
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {signals::wakefd(), POLLIN, 0}, {minute_.fd(), POLLIN, 0}};
    std::optional<clock::time_point> until = input_.deadline();
    if (blindminute && (!until || *blindminute < *until)) until = blindminute;
    const auto shapedeadline = shapes_.deadline();
    if (shapedeadline && (!until || *shapedeadline < *until)) until = shapedeadline;
    if (idle && wakeby_ && (!until || *wakeby_ < *until)) until = wakeby_;
    int timeout = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - clock::now()).count();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    const int ready = poll(fds, idle && !blindminute ? 3 : 2, timeout);
    if (ready < 0 && errno != EINTR)
      throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(errno));
    handlesignals(ready > 0 && fds[1].revents != 0);
    if (ready > 0 && fds[0].revents != 0 && !input_.read(keys, true)) throw fatalsignal{SIGHUP};
    handlecontrols();
    // A resize, or back from a suspend; or the cursor's shapes were learnt.
    if (learnshape() || output_.invalid()) present(shown, cursor);
    input_.expire(keys, clock::now());
    if (!keys.empty()) break;
    if (idle && !blindminute && ready > 0 && fds[2].revents != 0) {
      minute_.fired();
      break;
    }
    if (blindminute && clock::now() >= *blindminute) break;
    if (idle && wakeby_ && clock::now() >= *wakeby_) break;
  }
  lastreturn_ = clock_.read();
}

void termbackend::show(const screen& shown, screenpos cursor) {
  if (active_) present(shown, cursor);
}

void termbackend::present(const screen& shown, screenpos cursor) {
  if (!clipboard_.empty()) output_.prefix(std::exchange(clipboard_, {}));
  output_.present(shown, cursor, shown.shape());
  input_.screenat(output_.origin());
  endifhungup();
}

void termbackend::endifhungup() {
  if (const int error = output_.hungup())
    throw fatalsignal{SIGHUP, std::string("cannot write to the terminal: ") + std::strerror(error)};
}

void termbackend::discardinput() {
  input_.discard();
}

bool termbackend::copytoclipboard(std::string_view text) {
  if (clipboardcap_.empty()) return false;
  // Each copy replaces the last: an update sends only the newest.
  clipboard_ = format(clipboardcap_, "c", base64(exporttext(text, utf8_)));
  return true;
}

void termbackend::bell() {
  output_.bell();
  endifhungup();
}

clockreading termbackend::now() {
  return clock_.read();
}

}  // namespace quintaro
