/*
 * Runs a program on a pseudo-terminal of its own and keeps a libvterm screen of what it writes, so
 * that a test can type, wait and read cells. The constructor forks the child; after that step()
 * does the work: it polls, reads, writes and reaps, and the waiting methods call it in a loop, so
 * the screen changes only while one of them or send() runs. Output goes through feed() into
 * output_, then to a scanner that counts control characters and to the emulator. Typed bytes and
 * the emulator's own replies queue in pending_ until writeinput() gets them into the terminal.
 * Once the child is reaped, drain() collects what is still on its way.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quintaro::e2e {

namespace {

using clock_ = std::chrono::steady_clock;

// Written on the program's side of the terminal after it has ended: the
// terminal delivers bytes in order, so once the marker is read every byte
// the program wrote has been read too.
constexpr std::string_view drainmarker = "#7301#PTY#DRAINED#5529#";

// The ways back from the alternate screen to the normal one that libvterm
// knows.
// Where the alternate screen is read: before it is left, and before it is
// cleared (the program clears it just before leaving it).
constexpr std::string_view leavealtscreen[] = {"\x1b[?1049l", "\x1b[?1047l", "\x1b[2J",
                                               "\x1b[H\x1b[J"};

// The text comes from errno, so nothing that may change errno can run between the failed call and
// this one; the fork and exec paths put a saved value back first.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Adds the flag to those already set. If they cannot be read, the descriptor stays as it is.
void setflag(int fd, int getcmd, int setcmd, int flag) {
  int flags = fcntl(fd, getcmd);
  if (flags >= 0) fcntl(fd, setcmd, flags | flag);
}
void setcloexec(int fd) {
  setflag(fd, F_GETFD, F_SETFD, FD_CLOEXEC);
}
void setnonblock(int fd) {
  setflag(fd, F_GETFL, F_SETFL, O_NONBLOCK);
}

// Sets the caller's variable to -1, so a second call does nothing and the tests for fd >= 0
// elsewhere see that it is closed.
void closefd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Rounds up, because 0.3 ms cut to 0 would make poll return at once and the callers spin. A
// deadline already past gives 0, since poll takes a negative timeout as waiting for ever.
int polltimeout(clock_::duration d) {
  auto ms = std::chrono::ceil<milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1000000));
}

// U+2518, for example, is below 0x10000 and takes three bytes: 0xE0|2, 0x80|0x14, 0x80|0x18, that
// is E2 94 98.
void appendutf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Invalid sequences become U+FFFD, one per byte.
std::u32string decodeutf8(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte tell how many bytes follow: 0xE2 >> 4 is 14, so two. A stray
    // continuation byte such as 0x94 matches none of the patterns and gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the text fails here, before the loop could read past it.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    if (ok) {
      out += c;
      i += static_cast<std::size_t>(extra) + 1;
    } else {
      // Only one byte is skipped, since the next one may begin a valid character.
      out += U'\uFFFD';
      ++i;
    }
  }
  return out;
}

// The default test comes first because libvterm's default colours also carry an index or RGB
// value; taken as those, they would no longer equal colour{}. Default foreground and default
// background give the same result.
colour fromvterm(const VTermColor& c) {
  if ((c.type & VTERM_COLOR_DEFAULT_MASK) != 0) return colour{};
  if (VTERM_COLOR_IS_INDEXED(&c)) return colour::ofindex(c.indexed.idx);
  return colour::ofrgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// The bit may also be a mask of several bits, which diffflags prints as a value.
struct flagname {
  tcflag_t bit;
  const char* name;
};

constexpr flagname iflags[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"},   {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},   {ISTRIP, "ISTRIP"},   {INLCR, "INLCR"},   {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},   {IUCLC, "IUCLC"},     {IXON, "IXON"},     {IXANY, "IXANY"},
    {IXOFF, "IXOFF"},   {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"},
};
constexpr flagname oflags[] = {
    {OPOST, "OPOST"},   {OLCUC, "OLCUC"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"},
    {ONLRET, "ONLRET"}, {OFILL, "OFILL"}, {OFDEL, "OFDEL"}, {NLDLY, "NLDLY"}, {CRDLY, "CRDLY"},
    {TABDLY, "TABDLY"}, {BSDLY, "BSDLY"}, {VTDLY, "VTDLY"}, {FFDLY, "FFDLY"},
};
// CSIZE and CBAUD are fields of several bits, so their changes show in hex.
constexpr flagname cflags[] = {
    {CSIZE, "CSIZE"},   {CSTOPB, "CSTOPB"}, {CREAD, "CREAD"},
    {PARENB, "PARENB"}, {PARODD, "PARODD"}, {HUPCL, "HUPCL"},
    {CLOCAL, "CLOCAL"}, {CBAUD, "CBAUD"},   {CRTSCTS, "CRTSCTS"},
};
constexpr flagname lflags[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"},   {ECHO, "ECHO"},       {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"},   {NOFLSH, "NOFLSH"},   {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOPRT, "ECHOPRT"}, {ECHOKE, "ECHOKE"},   {FLUSHO, "FLUSHO"},
    {PENDIN, "PENDIN"},   {IEXTEN, "IEXTEN"},   {EXTPROC, "EXTPROC"},
};

// Here the number is a place in c_cc, not a bit.
struct ccname {
  int index;
  const char* name;
};
constexpr ccname ccnames[] = {
    {VINTR, "VINTR"},       {VQUIT, "VQUIT"},     {VERASE, "VERASE"}, {VKILL, "VKILL"},
    {VEOF, "VEOF"},         {VTIME, "VTIME"},     {VMIN, "VMIN"},     {VSTART, "VSTART"},
    {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},     {VREPRINT, "VREPRINT"},
    {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"}, {VEOL2, "VEOL2"},
};

// Writes one line for each difference and nothing for equal flags, so empty output means no
// change. With ECHO cleared, the lflag group gives "lflag ECHO: on -> off".
template <std::size_t n>
void diffflags(std::ostream& out, const char* group, tcflag_t before, tcflag_t after,
               const flagname (&names)[n]) {
  // Gathers the bits the table covers, so that the rest can be compared below.
  tcflag_t named = 0;
  for (const auto& f : names) {
    named |= f.bit;
    tcflag_t b = before & f.bit;
    tcflag_t a = after & f.bit;
    if (a == b) continue;
    out << group << ' ' << f.name << ": ";
    // Single-bit flags read as on/off; masks (CSIZE, delays) as values.
    if ((f.bit & (f.bit - 1)) == 0) {
      out << (b ? "on" : "off") << " -> " << (a ? "on" : "off") << '\n';
    } else {
      // The stream goes back to decimal because modediff writes the control characters to it
      // later.
      out << std::hex << "0x" << b << " -> 0x" << a << std::dec << '\n';
    }
  }
  // Bits without a name in the table are still reported, so that a change in them does not go
  // unseen.
  if ((before & ~named) != (after & ~named)) {
    out << group << " other bits: " << std::hex << "0x" << (before & ~named) << " -> 0x"
        << (after & ~named) << std::dec << '\n';
  }
}

}  // namespace

namespace {

// The homes that terminalenv made, removed as the test process ends.
class homes {
 public:
  homes() = default;
  homes(const homes&) = delete;
  homes& operator=(const homes&) = delete;
  ~homes() {
    // A child forked from this process leaves them to its parent.
    if (getpid() != owner_) return;
    std::error_code ignored;
    for (const auto& p : made_) {
      // A test may have made a folder read-only.
      std::filesystem::permissions(p, std::filesystem::perms::owner_all, ignored);
      // Errors are dropped: this runs while the process ends, where a destructor must not throw,
      // and one folder that stays should not keep the others.
      std::filesystem::remove_all(p, ignored);
    }
  }
  // mkdtemp writes the final name over the X's, so the pattern is the folder's path afterwards. It
  // is recorded at once, which is what gets it removed later.
  std::filesystem::path make() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quintaro-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    made_.emplace_back(pattern);
    return made_.back();
  }

 private:
  // Set when the object is made. A fork copies the value, so in a child it no longer equals
  // getpid().
  pid_t owner_ = getpid();
  std::vector<std::filesystem::path> made_;
};

}  // namespace

// Each call makes a new home, so programs started with different environments share no settings or
// state. An empty term or locale leaves its variables unset.
std::vector<std::string> terminalenv(std::string_view term, std::string_view locale) {
  // Static, so the folders outlive the call and go when the process ends normally.
  static homes made;
  const std::filesystem::path home = made.make();
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_STATE_HOME=" + (home / "state").string(),
      "ASAN_OPTIONS=detect_leaks=0",
      // No site-wide forms: whatever /etc/xdg or /usr/share hold, the tests
      // see only their own.
      "XDG_CONFIG_DIRS=/nonexistent-quintaro-site",
      "XDG_DATA_DIRS=/nonexistent-quintaro-site",
  };
  if (!term.empty()) env.push_back("TERM=" + std::string(term));
  if (!locale.empty()) {
    env.push_back("LANG=" + std::string(locale));
    env.push_back("LC_ALL=" + std::string(locale));
  }
  return env;
}

// Goes from the back, keeps the first entry seen of each name, then turns the result round.
// TERM=a, LANG=x, TERM=b becomes LANG=x, TERM=b. A test can therefore override a variable by
// appending it.
std::vector<std::string> lastwins(const std::vector<std::string>& env) {
  std::vector<std::string> out;
  for (auto it = env.rbegin(); it != env.rend(); ++it) {
    // The name keeps its '=', so that TERM= does not match TERMINFO=.
    const std::string name = it->substr(0, it->find('=') + 1);
    if (std::none_of(out.begin(), out.end(),
                     [&](const std::string& v) { return v.starts_with(name); }))
      out.push_back(*it);
  }
  return {out.rbegin(), out.rend()};
}

// The order of the tests matters: index means something only when the colour is not default, and
// the RGB parts only when it is neither. The int braces print numbers even where a field has a
// character type.
std::ostream& operator<<(std::ostream& out, const colour& c) {
  if (c.isdefault) return out << "default";
  if (c.indexed) return out << "index " << int{c.index};
  return out << "rgb(" << int{c.red} << ',' << int{c.green} << ',' << int{c.blue} << ')';
}

// The code is meaningful only when signal is 0, so the signal is looked at first.
std::ostream& operator<<(std::ostream& out, const exitstatus& s) {
  if (s.signal != 0) {
    out << "killed by signal " << s.signal << " (" << strsignal(s.signal) << ')';
    if (s.coredump) out << ", core dumped";
    return out;
  }
  return out << "exit code " << s.code;
}

// An empty result means that the flags, the control characters listed in ccnames and the speeds
// are equal, so a test can compare it with "" and print it when it is not.
std::string modediff(const termios& before, const termios& after) {
  std::ostringstream out;
  diffflags(out, "iflag", before.c_iflag, after.c_iflag, iflags);
  diffflags(out, "oflag", before.c_oflag, after.c_oflag, oflags);
  diffflags(out, "cflag", before.c_cflag, after.c_cflag, cflags);
  diffflags(out, "lflag", before.c_lflag, after.c_lflag, lflags);
  for (const auto& cc : ccnames) {
    auto i = static_cast<std::size_t>(cc.index);
    if (before.c_cc[i] != after.c_cc[i]) {
      out << "c_cc " << cc.name << ": " << int{before.c_cc[i]} << " -> " << int{after.c_cc[i]}
          << '\n';
    }
  }
  if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after)) {
    out << "speed changed\n";
  }
  return out.str();
}

// ESC [ 2 J and a newline come out as \e[2J\x0a. A backslash is doubled, so that it cannot be
// mistaken for the start of an escape.
std::string escapebytes(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b == 0x1b) {
      out += "\\e";
    } else if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

// Returns only when the program has really been executed; otherwise it throws. libvterm keeps the
// address of this object and of its callback tables, so the session must stay where it was made.
ptysession::ptysession(const launch& how) : rows_(how.rows), cols_(how.cols) {
  // Silence counts from the start, so that waitquiet has a time to measure from before the first
  // output.
  lastoutput_ = clock_::now();
  answers_ = how.answers;

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, how.utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, &ptysession::onterminaloutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // The callbacks are in place before the reset below, which reports the starting properties, such
  // as a visible cursor, to onprop.
  screencallbacks_.settermprop = &ptysession::onprop;
  screencallbacks_.bell = &ptysession::onbell;
  vterm_screen_set_callbacks(screen_, &screencallbacks_, this);
  // Without this libvterm's screen keeps no second buffer, and a switch to the alternate screen
  // would not save the normal one.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (!how.terminalsetup.empty())
    vterm_input_write(vt_, how.terminalsetup.data(), how.terminalsetup.size());

  // A second libvterm of which only the parser is used. It splits the stream as a terminal does,
  // so a BEL that ends an OSC string is not counted as a control character.
  scanner_ = vterm_new(rows_, cols_);
  vterm_set_utf8(scanner_, how.utf8 ? 1 : 0);
  scannercallbacks_.text = [](const char* bytes, std::size_t len, void* user) -> int {
    // Consume up to the next byte the terminal acts on as a control.
    bool utf8 = vterm_get_utf8(static_cast<ptysession*>(user)->scanner_) != 0;
    std::size_t n = 0;
    while (n < len) {
      auto b = static_cast<unsigned char>(bytes[n]);
      // Bytes 0x80 to 0x9f are controls only outside UTF-8; within it they are parts of
      // characters.
      if (b < 0x20 || b == 0x7f || (!utf8 && b >= 0x80 && b < 0xa0)) break;
      ++n;
    }
    // At least one byte is taken, so that the parser moves on even if the first one is a control.
    return static_cast<int>(std::max<std::size_t>(n, 1));
  };
  scannercallbacks_.control = &ptysession::oncontrol;
  scannercallbacks_.escape = [](const char*, std::size_t, void*) { return 1; };
  scannercallbacks_.csi = [](const char*, const long[], int, const char*, char, void*) {
    return 1;
  };
  scannercallbacks_.osc = [](const char*, std::size_t, void*) { return 1; };
  scannercallbacks_.dcs = [](const char*, std::size_t, void*) { return 1; };
  vterm_parser_set_callbacks(scanner_, &scannercallbacks_, this);

  try {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    termios modes{};
    termios* modesp = nullptr;
    if (how.modes) {
      modes = *how.modes;
      modesp = &modes;
    }
    if (openpty(&master_, &slave_, nullptr, modesp, &ws) != 0) fail("openpty");
    setcloexec(master_);
    setcloexec(slave_);
    // With no modes given, the terminal is marked as UTF-8, so that the kernel's line editing
    // erases whole characters. This comes before startmodes_ is read and so does not look like a
    // change by the program.
    if (!how.modes && how.utf8 && tcgetattr(slave_, &modes) == 0) {
      modes.c_iflag |= IUTF8;
      tcsetattr(slave_, TCSANOW, &modes);
    }
    // On Linux the master side reports the modes of the terminal itself. They are read before the
    // fork, so they are what the program finds.
    if (tcgetattr(master_, &startmodes_) != 0) fail("tcgetattr");
    char name[128];
    // If this fails the name stays empty, and drain() then works without its marker.
    if (ptsname_r(master_, name, sizeof name) == 0) slavename_ = name;

    int errpipe[2];
    if (pipe2(errpipe, O_CLOEXEC) != 0) fail("pipe2");
    // The read end goes into a member at once, so that the catch block closes it. The write ends
    // are locals and have to be closed by hand on each way out.
    errfd_ = errpipe[0];
    int execpipe[2];
    if (pipe2(execpipe, O_CLOEXEC) != 0) {
      close(errpipe[1]);
      fail("pipe2");
    }
    int outpipe[2] = {-1, -1};
    if (how.stdoutpipe && pipe2(outpipe, O_CLOEXEC) != 0) {
      close(errpipe[1]);
      close(execpipe[0]);
      close(execpipe[1]);
      fail("pipe2");
    }
    outfd_ = outpipe[0];
    int otherinput = -1;
    if (!how.stdinterminal) otherinput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A new open gives a descriptor that can only be read, unlike a copy of slave_. O_NOCTTY keeps
    // the terminal from becoming the test process's own.
    if (how.stdinterminal && how.stdinreadonly)
      otherinput = open(slavename_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    int nullout = -1;
    if (!how.stdoutterminal) nullout = open("/dev/null", O_WRONLY | O_CLOEXEC);
    rlimit addresslimit{};
    // The hard limit is set too, so that an unprivileged program cannot raise it again.
    if (how.addresslimit) addresslimit.rlim_cur = addresslimit.rlim_max = *how.addresslimit;

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argstore;
    argstore.push_back(how.program);
    argstore.insert(argstore.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    // The pointers lead into argstore's strings, so argstore must not change from here to the
    // exec. The same holds for envp and envstore below.
    for (auto& a : argstore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstore = lastwins(how.env);
    std::vector<char*> envp;
    for (auto& e : envstore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string workdir = how.workdir.string();
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    sigset_t nomask;
    sigemptyset(&nomask);

    pid_ = fork();
    if (pid_ < 0) {
      // The closes may change errno, which fail() still has to report.
      int saved = errno;
      close(errpipe[1]);
      close(execpipe[0]);
      close(execpipe[1]);
      if (outpipe[1] >= 0) close(outpipe[1]);
      if (otherinput >= 0) close(otherinput);
      if (nullout >= 0) close(nullout);
      errno = saved;
      fail("fork");
    }
    if (pid_ == 0) {
      // A session leader without a terminal is what TIOCSCTTY asks for; with the terminal as its
      // own, the program gets Ctrl-C and SIGWINCH from it. It also makes the process group number
      // equal to the pid, on which the destructor relies.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      // Copies made by dup2 are not close-on-exec, so descriptors 0, 1 and 2 survive the exec
      // while the ones opened above close.
      dup2(otherinput >= 0 ? otherinput : slave_, 0);
      // The pipe comes first, then /dev/null, then the terminal. Standard error goes to its own
      // pipe in any case, so messages there do not disturb the screen.
      dup2(outpipe[1] >= 0 ? outpipe[1] : nullout >= 0 ? nullout : slave_, 1);
      dup2(errpipe[1], 2);
      if (how.stdoutclosed) close(1);
      // The flag belongs to the open terminal, not to one descriptor, so standard input and output
      // copied from slave_ get it as well.
      if (how.nonblocking) fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
      // Ignored signals and the signal mask pass through exec, so both are reset; otherwise the
      // program's start would depend on the test runner. SIGKILL and SIGSTOP refuse the change,
      // which does no harm.
      for (int s = 1; s < NSIG; ++s) sigaction(s, &deflt, nullptr);
      sigprocmask(SIG_SETMASK, &nomask, nullptr);
      if (how.addresslimit) setrlimit(RLIMIT_AS, &addresslimit);
      // A failed chdir skips the exec and reports its errno through the same pipe.
      if (workdir.empty() || chdir(workdir.c_str()) == 0) {
        execve(argv[0], argv.data(), envp.data());
      }
      int err = errno;
      ssize_t ignored = write(execpipe[1], &err, sizeof err);
      (void)ignored;
      // _exit, not exit: the copied state of the test process must not be flushed or destroyed a
      // second time.
      _exit(127);
    }
    // The parent lets go of the write ends. While it held them, the read below would not end after
    // a successful exec, and standard error would never reach its end.
    close(errpipe[1]);
    close(execpipe[1]);
    if (outpipe[1] >= 0) close(outpipe[1]);
    if (otherinput >= 0) close(otherinput);
    if (nullout >= 0) close(nullout);

    // The exec pipe closes at a successful exec, or brings the errno.
    int err = 0;
    ssize_t n;
    do {
      n = read(execpipe[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(execpipe[0]);
    // A whole int means that the child failed before or at exec. It is waited for here, and its
    // errno is put back for the message.
    if (n == static_cast<ssize_t>(sizeof err)) {
      int st = 0;
      waitpid(pid_, &st, 0);
      pid_ = -1;
      errno = err;
      fail("cannot start " + how.program + " in '" + workdir + "'");
    }

    // The read loops go on until nothing is left, which works only if an empty descriptor returns
    // instead of blocking.
    setnonblock(master_);
    setnonblock(errfd_);
    if (outfd_ >= 0) setnonblock(outfd_);
    // A pidfd becomes readable when the child ends, which wakes poll at once. On a kernel without
    // it the call gives -1, and step() looks every 5 ms instead.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ >= 0) setcloexec(pidfd_);
  } catch (...) {
    // C++ does not run the destructor when a constructor throws, so its work is done here.
    closefd(master_);
    closefd(slave_);
    closefd(errfd_);
    closefd(outfd_);
    vterm_free(scanner_);
    vterm_free(vt_);
    throw;
  }
}

// The signals go out only while the child has not been reaped; after that its pid may belong to
// another process.
ptysession::~ptysession() {
  if (pid_ > 0 && !status_) {
    // The child leads its own process group; take its children with it.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int st = 0;
    // Waits without a time limit, which SIGKILL keeps short, so that no zombie stays behind.
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  closefd(pidfd_);
  closefd(master_);
  closefd(slave_);
  closefd(errfd_);
  closefd(outfd_);
  vterm_free(scanner_);
  vterm_free(vt_);
}

// Keeps stepping for up to one second until the terminal has taken everything. Output is read
// meanwhile, so a program blocked on writing can get on and read its input. What is left then
// stays queued for later steps.
void ptysession::send(std::string_view bytes) {
  pending_.append(bytes);
  writeinput();
  auto deadline = clock_::now() + milliseconds(1000);
  while (!pending_.empty() && !finished() && clock_::now() < deadline) {
    step(milliseconds(10));
  }
}

// libvterm encodes the key by the modes the program has set, such as the cursor key mode, and
// passes the bytes to onterminaloutput, which queues them.
void ptysession::presskey(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_, key, mod);
  writeinput();
}

// Does nothing once the child is reaped, since the pid may have been given to another process.
void ptysession::sendsignal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

// The new size on the master makes the kernel send SIGWINCH. The emulator changes here too, so
// that the program's redraw meets a screen of the right size.
void ptysession::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master is what the program sees as its terminal going away. Queued input can no
// longer be delivered, and left in place it would make a later send() wait for nothing.
void ptysession::hangup() {
  pending_.clear();
  closefd(master_);
}

// The condition is tested before the end and the deadline, so it is also judged on what the last
// step read, and at least once with a timeout of zero.
bool ptysession::waituntil(const std::function<bool()>& done, milliseconds timeout) {
  auto deadline = clock_::now() + timeout;
  while (true) {
    if (done()) return true;
    if (finished()) return false;
    auto now = clock_::now();
    if (now >= deadline) return false;
    // The cast cuts off fractions; the extra millisecond keeps a remainder of 0.4 ms from becoming
    // a wait of 0.
    step(std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
  }
}

bool ptysession::waitfortext(std::string_view utf8, milliseconds timeout) {
  return waituntil([&] { return contains(utf8); }, timeout);
}

// New output starts the count again. With quiet at 30 ms, output 10 ms ago and 500 ms left, it
// waits min(20, 500) = 20 ms. A finished program counts as quiet.
bool ptysession::waitquiet(milliseconds quiet, milliseconds timeout) {
  auto deadline = clock_::now() + timeout;
  while (true) {
    auto now = clock_::now();
    auto since = now - lastoutput_;
    if (since >= quiet || finished()) return true;
    if (now >= deadline) return false;
    step(
        std::chrono::ceil<milliseconds>(std::min<clock_::duration>(quiet - since, deadline - now)));
  }
}

// An empty result means that the time ran out, not that the program failed.
std::optional<exitstatus> ptysession::waitexit(milliseconds timeout) {
  waituntil([this] { return finished(); }, timeout);
  if (!finished()) return std::nullopt;
  return status_;
}

// Takes one step even with a timeout of zero. True means new terminal or standard error bytes, or
// the end of the child.
bool ptysession::pump(milliseconds timeout) {
  auto deadline = clock_::now() + timeout;
  auto before = output_.size() + errors_.size();
  bool ended = status_.has_value();
  do {
    step(std::chrono::ceil<milliseconds>(deadline - clock_::now()));
    if (output_.size() + errors_.size() != before || status_.has_value() != ended) return true;
  } while (!finished() && clock_::now() < deadline);
  return false;
}

// One round: wait for something to happen, read, write, reap, and drain after the end. The master
// has slot 0 throughout; after hangup it is -1, which poll passes over. While stalled_ is set it
// is not read, so the terminal fills up and the program blocks. POLLOUT is asked for only with
// input queued, or poll would return at once each time.
void ptysession::step(milliseconds timeout) {
  if (finished()) return;
  pollfd fds[4];
  nfds_t n = 0;
  fds[n++] = {master_,
              static_cast<short>((stalled_ ? 0 : POLLIN) | (pending_.empty() ? 0 : POLLOUT)), 0};
  // The slots of the pipes depend on which are still open, so they are remembered; -1 means not
  // polled.
  int erri = -1;
  if (errfd_ >= 0) {
    erri = static_cast<int>(n);
    fds[n++] = {errfd_, POLLIN, 0};
  }
  int outi = -1;
  if (outfd_ >= 0) {
    outi = static_cast<int>(n);
    fds[n++] = {outfd_, POLLIN, 0};
  }
  auto wait = std::max<milliseconds>(timeout, milliseconds(0));
  // Without a pidfd the end of the child is only seen by looking again.
  if (pidfd_ >= 0 && !status_) {
    fds[n++] = {pidfd_, POLLIN, 0};
  } else if (!status_) {
    wait = std::min(wait, milliseconds(5));
  }
  int ready = poll(fds, n, polltimeout(wait));
  if (ready > 0) {
    if ((fds[0].revents & POLLIN) != 0 && !stalled_) readoutput();
    if ((fds[0].revents & POLLOUT) != 0) writeinput();
    // Tests for any event, because a closed pipe may report POLLHUP alone, and only a read then
    // finds the end and closes it.
    if ((erri >= 0 && fds[erri].revents != 0) || (outi >= 0 && fds[outi].revents != 0))
      readerrors();
  }
  reap();
  // Only after the reap, as the marker must come behind the program's last byte, and only once.
  if (status_ && !drained_ && !stalled_) drain();
  // Reading may have made the emulator queue a reply. It is sent now, since the program may be
  // waiting for it.
  writeinput();
}

void ptysession::readoutput() {
  char buf[65536];
  // Bounded, so that a program flooding the terminal cannot starve the rest.
  for (int round = 0; round < 16; ++round) {
    // The master does not block, so this ends as soon as nothing is waiting. Sixteen rounds of
    // 65536 bytes make at most 1 MiB for one step.
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      feed(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

void ptysession::readerrors() {
  readpipe(errfd_, errors_);
  readpipe(outfd_, printed_);
}

// Reads until the pipe is empty for now. At its end closefd sets the member itself to -1, which
// stops this loop and takes the pipe out of later polls.
void ptysession::readpipe(int& fd, std::string& into) {
  char buf[65536];
  while (fd >= 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      closefd(fd);
    } else if (errno != EINTR) {
      break;
    }
  }
}

// The terminal may take only part. That part is cut from the front, so the order is kept and the
// rest waits for the next call.
void ptysession::writeinput() {
  while (!pending_.empty() && master_ >= 0) {
    ssize_t n = write(master_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

// output_ keeps every byte, and emulated_ tells how far the emulator has got in it, so a sequence
// split between two reads can still be found whole.
void ptysession::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  std::size_t fed = output_.size();  // the next byte for the emulator
  output_.append(bytes);
  lastoutput_ = clock_::now();
  vterm_input_write(scanner_, bytes.data(), bytes.size());
  // The emulator gets the bytes in parts, so that the alternate screen can
  // be read just before the final byte of a sequence that leaves it. Such a
  // sequence may have begun in an earlier read.
  std::size_t from = fed - std::min<std::size_t>(fed, 8);
  // The search starts 8 bytes back, the length of the longest sequence. If 100 bytes were there
  // and \x1b[?1049l began at 95, its last byte is at 102: the emulator gets the bytes up to 101,
  // the screen is read, and the final byte follows. Matches that ended before byte 100 are passed
  // over.
  while (true) {
    std::size_t last = std::string::npos;
    for (std::string_view seq : leavealtscreen) {
      std::size_t at = output_.find(seq, from);
      while (at != std::string::npos && at + seq.size() - 1 < fed) at = output_.find(seq, at + 1);
      // Of all the sequences, the one that ends first counts, so that the screen is read before
      // any of them takes effect.
      if (at != std::string::npos) last = std::min(last, at + seq.size() - 1);
    }
    if (last == std::string::npos) break;
    writeemulator(last);
    // A screen already cleared tells nothing of what the program showed.
    if (altscreen_) {
      std::string shown = screentext();
      if (shown.find_first_not_of(" \n") != std::string::npos) lastaltscreen_ = std::move(shown);
    }
    fed = last;
    // Goes past the final byte, or the same sequence would be found again without end.
    from = last + 1;
  }
  writeemulator(output_.size());
}

// libvterm 0.1.4 leaves a pending wrap after a REP (CSI n b) that ends on
// the column before the last, so the next character wraps a line early;
// terminal libraries send REP for runs of one character. A move of the
// cursor to where it stands clears it. So that the cursor can be read
// before a REP, one whose end has not come yet is held back.
void ptysession::writeemulator(std::size_t end) {
  auto write = [this](std::size_t from, std::size_t to) {
    if (to > from) vterm_input_write(vt_, output_.data() + from, to - from);
  };
  // Only at the end of everything read can a sequence still be waiting for its rest.
  const bool atend = end == output_.size();
  while (emulated_ < end) {
    std::size_t esc = output_.find("\x1b[", emulated_);
    if (esc == std::string::npos || esc >= end) {
      // A lone ESC at the very end may turn out to begin a REP, so it stays back until more comes.
      std::size_t stop = atend && output_[end - 1] == '\x1b' ? end - 1 : end;
      write(emulated_, stop);
      emulated_ = stop;
      return;
    }
    std::size_t j = esc + 2;
    while (j < end && output_[j] >= '0' && output_[j] <= '9') ++j;
    if (j == end) {
      // An unfinished sequence stays back at the end of the output. Elsewhere feed() has stopped
      // just before the last byte of a sequence it knows, which is no REP, so it can go through.
      std::size_t stop = atend ? esc : end;
      write(emulated_, stop);
      emulated_ = stop;
      return;
    }
    // Any other sequence passes up to this byte; the emulator's parser keeps its place, and the
    // rest follows in the next round.
    if (output_[j] != 'b') {
      write(emulated_, j + 1);
      emulated_ = j + 1;
      continue;
    }
    write(emulated_, esc);
    VTermPos before{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &before);
    // A REP without a number repeats once.
    long count = j > esc + 2 ? std::stol(output_.substr(esc + 2, j - esc - 2)) : 1;
    write(esc, j + 1);
    emulated_ = j + 1;
    // With 80 columns, the cursor at 70 and a count of 9, the run fills 70 to 78 and leaves the
    // cursor on 79. The move then says column 80, as the sequence counts from 1. It goes to the
    // emulator alone, so output_ holds only the program's bytes.
    if (before.col + std::max(count, 1L) == cols_ - 1) {
      std::string stay = "\x1b[" + std::to_string(cols_) + "G";
      vterm_input_write(vt_, stay.data(), stay.size());
    }
  }
}

// WNOHANG makes this return at once while the child runs. It collects the child a single time,
// with its resource usage, and status_ then marks the pid as no longer ours.
void ptysession::reap() {
  if (status_ || pid_ <= 0) return;
  int st = 0;
  pid_t r = wait4(pid_, &st, WNOHANG, &usage_);
  if (r != pid_) return;
  exitstatus s;
  if (WIFEXITED(st)) {
    s.code = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    s.signal = WTERMSIG(st);
    s.coredump = WCOREDUMP(st);
  }
  status_ = s;
  // A pidfd of an ended child stays readable and has no more use.
  closefd(pidfd_);
}

void ptysession::drain() {
  // The program has ended, but its last bytes may still be on their way
  // through the terminal: read up to the marker written behind them.
  bool marked = false;
  if (!slavename_.empty()) {
    // Opened without blocking, so that a full terminal cannot hang the test.
    int fd = open(slavename_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      marked = write(fd, drainmarker.data(), drainmarker.size()) ==
               static_cast<ssize_t>(drainmarker.size());
      close(fd);
    }
  }
  std::string tail;
  // With the marker the end is certain, so a second is allowed for it; without it, 50 ms is all
  // there is to go by.
  auto deadline = clock_::now() + milliseconds(marked ? 1000 : 50);
  while (clock_::now() < deadline) {
    if (marked && tail.ends_with(drainmarker)) {
      // The bytes are gathered apart from output_, so that the marker can be cut off before the
      // emulator sees it.
      tail.resize(tail.size() - drainmarker.size());
      break;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, polltimeout(deadline - clock_::now())) <= 0) continue;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) tail.append(buf, static_cast<std::size_t>(n));
  }
  feed(tail);
  // The pipes may also hold bytes written just before the end.
  readerrors();
  drained_ = true;
}

int ptysession::onbell(void* user) {
  ++static_cast<ptysession*>(user)->bells_;
  return 1;
}

// Called as the emulator meets a change, so the values fit the bytes fed so far; feed() relies on
// that for altscreen_.
int ptysession::onprop(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<ptysession*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
      self->altscreen_ = val->boolean != 0;
      break;
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorvisible_ = val->boolean != 0;
      break;
    case VTERM_PROP_TITLE:
      self->title_ = val->string != nullptr ? val->string : "";
      break;
    default:
      break;
  }
  return 1;
}

// Gets both the keys from presskey and the emulator's replies to queries. Without answers_, only
// DCS replies are dropped; others, such as cursor reports, still go to the program.
void ptysession::onterminaloutput(const char* s, std::size_t len, void* user) {
  auto* self = static_cast<ptysession*>(user);
  std::string_view bytes(s, len);
  if (!self->answers_) {
    // From DCS to its ST, however the emulator cuts it.
    if (bytes.starts_with("\x1bP")) self->droppinganswer_ = true;
    if (self->droppinganswer_) {
      // A reply that arrives whole sets and clears the flag in the same call, and is dropped all
      // the same.
      if (bytes.ends_with("\x1b\\")) self->droppinganswer_ = false;
      return;
    }
  }
  self->pending_.append(bytes);
}

int ptysession::oncontrol(unsigned char control, void* user) {
  ++static_cast<ptysession*>(user)->controls_[control];
  return 1;
}

// A place outside the screen gives a blank in default colours, so tests may ask for any position.
cell ptysession::cellat(int row, int col) const {
  cell out;
  VTermScreenCell c{};
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_ ||
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &c) == 0) {
    out.chars = U" ";
    return out;
  }
  // libvterm marks the cell behind a wide character with -1. It gets no characters, so rowtext and
  // find see the wide one once.
  if (c.chars[0] == static_cast<uint32_t>(-1)) {
    out.width = 0;  // the right half of a wide character
  } else if (c.chars[0] == 0) {
    out.chars = U" ";
  } else {
    // One cell may hold a base character and the combining marks on it.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
      out.chars += static_cast<char32_t>(c.chars[i]);
    }
    out.width = c.width;
  }
  out.fg = fromvterm(c.fg);
  out.bg = fromvterm(c.bg);
  out.bold = c.attrs.bold != 0;
  out.underline = c.attrs.underline != 0;
  out.italic = c.attrs.italic != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

// Blanks at the end are cut, so a test need not know the width; an empty row gives "".
std::string ptysession::rowtext(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) {
    for (char32_t ch : cellat(row, col).chars) appendutf8(out, ch);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Rows are joined without a newline after the last. A blank screen therefore holds nothing but
// newlines, which feed() tests for.
std::string ptysession::screentext() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0) out += '\n';
    out += rowtext(row);
  }
  return out;
}

bool ptysession::contains(std::string_view utf8) const {
  return find(utf8).has_value();
}

// Searches each row by itself, so text that wraps to the next row is not found. Blanks at the end
// of a row do count here.
std::optional<position> ptysession::find(std::string_view utf8) const {
  std::u32string needle = decodeutf8(utf8);
  // Empty text counts as found at 0,0.
  if (needle.empty()) return position{};
  for (int row = 0; row < rows_; ++row) {
    std::u32string text;
    std::vector<int> cols;  // the cell of each character of `text`
    for (int col = 0; col < cols_; ++col) {
      for (char32_t ch : cellat(row, col).chars) {
        text += ch;
        cols.push_back(col);
      }
    }
    auto at = text.find(needle);
    // The place in the text is not the column: after a wide character in column 0 the next one is
    // second in the text, but cols gives 2.
    if (at != std::u32string::npos) return position{row, cols[at]};
  }
  return std::nullopt;
}

cursorstate ptysession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return cursorstate{pos.row, pos.col, cursorvisible_};
}

colour ptysession::torgb(colour c) const {
  if (!c.isdefault && !c.indexed) return c;
  VTermColor fg{}, bg{};
  vterm_state_get_default_colors(vterm_obtain_state(vt_), &fg, &bg);
  if (c.isdefault) return colour::ofrgb(fg.rgb.red, fg.rgb.green, fg.rgb.blue);
  // The index is looked up in the emulator's palette, so that it can be compared with a colour
  // given as RGB.
  VTermColor v{};
  vterm_color_indexed(&v, c.index);
  vterm_screen_convert_color_to_rgb(screen_, &v);
  return colour::ofrgb(v.rgb.red, v.rgb.green, v.rgb.blue);
}

// After hangup there is no terminal to ask, and all fields are zero.
termios ptysession::modes() const {
  termios t{};
  if (master_ >= 0) tcgetattr(master_, &t);
  return t;
}

// Asks the program's side of the terminal how many bytes wait to be read; a failed call counts as
// none.
std::size_t ptysession::unreadinput() const {
  int n = 0;
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0) return 0;
  return static_cast<std::size_t>(n);
}

// The text for a failed test. Rows count from 0, as in cellat, and are shown without their
// trailing blanks.
std::string ptysession::dump() const {
  std::ostringstream out;
  auto cur = cursor();
  out << "screen " << rows_ << 'x' << cols_ << ", cursor " << cur.row << ',' << cur.col
      << (cur.visible ? " visible" : " hidden") << ", alternate screen "
      << (altscreen_ ? "on" : "off") << ", bells " << bells_ << '\n';
  for (int row = 0; row < rows_; ++row) {
    out << (row < 10 ? " " : "") << row << " |" << rowtext(row) << '\n';
  }
  out << "program: ";
  if (status_) {
    out << *status_ << '\n';
  } else {
    out << "running (pid " << pid_ << ")\n";
  }
  out << "stderr: \"" << escapebytes(errors_) << "\"\n";
  if (!printed_.empty()) out << "stdout: \"" << escapebytes(printed_) << "\"\n";
  // Only the last 600 bytes are shown, so that a long run does not bury the screen above.
  constexpr std::size_t tail = 600;
  std::string_view bytes = output_;
  if (bytes.size() > tail) bytes = bytes.substr(bytes.size() - tail);
  out << "last output bytes (" << bytes.size() << " of " << output_.size() << "): \""
      << escapebytes(bytes) << "\"\n";
  return out.str();
}

}  // namespace quintaro::e2e
