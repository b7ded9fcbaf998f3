#pragma once

// A program run in a pseudo-terminal, its screen read back through a real
// terminal emulator (libvterm). Used by the end-to-end tests and by the
// terminal benchmark, so it knows nothing of GoogleTest.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro::e2e {

using std::chrono::milliseconds;

// How to start the program.
struct launch {
  std::string program;
  std::vector<std::string> args;  // after argv[0]
  std::filesystem::path workdir;  // empty: the caller's own
  // The child's whole environment, NAME=value; nothing is inherited.
  std::vector<std::string> env;
  int rows = 25;
  int cols = 80;
  // The emulator decodes UTF-8, and the terminal modes carry IUTF8, as a
  // terminal in a UTF-8 locale does.
  bool utf8 = true;
  // false: standard input is /dev/null (standard output stays the terminal).
  bool stdinterminal = true;
  // Standard input is the terminal opened for reading only (as `< /dev/tty`).
  bool stdinreadonly = false;
  // false: standard output is /dev/null (standard input stays the terminal).
  bool stdoutterminal = true;
  // Standard output is a pipe the harness reads (printed()); wins over
  // stdoutterminal.
  bool stdoutpipe = false;
  // Standard output is closed (as `>&-`); wins over both.
  bool stdoutclosed = false;
  // The child's address-space limit (RLIMIT_AS, as `ulimit -v`), set just
  // before exec; none: the harness's own.
  std::optional<rlim_t> addresslimit;
  // Bytes the emulator takes before the program starts, as from the user's
  // set-up or shell (a cursor style such as "\x1b[4 q"); not output.
  std::string terminalsetup;
  // false: the emulator's answers to the program's questions (its DCS
  // strings, such as the cursor style) are lost, as on a terminal that
  // never answers.
  bool answers = true;
  // The terminal modes at start; none: the kernel's defaults (cooked mode).
  std::optional<termios> modes;
  // The terminal's open file is non-blocking, as some programs leave it.
  bool nonblocking = false;
};

// A clean environment for a terminal program: PATH, HOME, TERM, LANG and
// LC_ALL, site-wide form folders that do not exist, and ASAN_OPTIONS without leak checking (a
// program ended by a signal cannot free its memory). HOME, XDG_CONFIG_HOME and XDG_STATE_HOME
// are folders of their own for each call (removed when the test ends), so that no run reads or
// writes the user's files or another run's.
std::vector<std::string> terminalenv(std::string_view term = "xterm-256color",
                                     std::string_view locale = "C.UTF-8");
// The environment as the program gets it: of two values of one name, the
// later one (so a test adds a variable to override terminalenv's).
std::vector<std::string> lastwins(const std::vector<std::string>& env);

struct colour {
  bool isdefault = true;  // the terminal's default colour (no SGR colour set)
  bool indexed = false;   // otherwise an RGB colour
  std::uint8_t index = 0;
  std::uint8_t red = 0, green = 0, blue = 0;

  static colour ofindex(std::uint8_t n) { return {false, true, n, 0, 0, 0}; }
  static colour ofrgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {false, false, 0, r, g, b};
  }
  friend bool operator==(const colour&, const colour&) = default;
};
std::ostream& operator<<(std::ostream& out, const colour& c);

struct cell {
  std::u32string chars;  // a blank cell holds U" "; the right half of a wide character holds none
  int width = 1;
  colour fg, bg;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;

  char32_t ch() const { return chars.empty() ? U'\0' : chars.front(); }
};

struct cursorstate {
  int row = 0;
  int col = 0;
  bool visible = true;
  friend bool operator==(const cursorstate&, const cursorstate&) = default;
};

struct position {
  int row = 0;
  int col = 0;
  friend bool operator==(const position&, const position&) = default;
};

struct exitstatus {
  int code = -1;   // the exit code after a normal end, else -1
  int signal = 0;  // the signal that ended it, else 0
  bool coredump = false;

  // What a shell reports: the code, or 128 + the signal.
  int shellstatus() const { return signal != 0 ? 128 + signal : code; }
};
std::ostream& operator<<(std::ostream& out, const exitstatus& s);

// The differences between two sets of terminal modes, one per line, naming
// the flags and control characters ("lflag ECHO: on -> off"); empty when
// they are the same.
std::string modediff(const termios& before, const termios& after);

// Bytes made readable: printable ASCII as is, ESC as \e, other control bytes
// and bytes above 126 as \xNN.
std::string escapebytes(std::string_view bytes);

class ptysession {
 public:
  // Starts the program; throws std::runtime_error when it cannot be started
  // (no pseudo-terminal, exec failed).
  explicit ptysession(const launch& how);
  ~ptysession();  // kills the child if it still runs
  ptysession(const ptysession&) = delete;
  ptysession& operator=(const ptysession&) = delete;

  pid_t pid() const { return pid_; }

  // Input. Bytes go to the terminal as a user's keys would; what cannot be
  // written at once is written while output is read, so nothing blocks.
  void send(std::string_view bytes);
  // A key as libvterm encodes it for the current terminal modes (cursor-key
  // and keypad application modes included).
  void presskey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void sendsignal(int sig);
  // New size for the terminal and the emulator; the kernel sends SIGWINCH.
  void resize(int rows, int cols);
  // The terminal goes away: the master side is closed and the kernel hangs
  // up the program's side. Nothing more is read or written, and modes()
  // no longer tells anything; waiting for the end still works.
  void hangup();
  // The terminal stops reading the program's output, which then fills the
  // kernel's buffer; and reads it again. Stopped, the waits still see the
  // end of the program (ended()), but read nothing.
  void stopreading() { stalled_ = true; }
  void resumereading() { stalled_ = false; }
  bool ended() const { return status_.has_value(); }

  // Waiting. Each returns false when its time runs out; none outlasts its
  // timeout. After the child has ended and its output is drained they give
  // up at once.
  bool waituntil(const std::function<bool()>& done, milliseconds timeout);
  bool waitfortext(std::string_view utf8, milliseconds timeout);
  // Until no output has come for `quiet` (counted from the last output, or
  // from the start).
  bool waitquiet(milliseconds quiet, milliseconds timeout);
  std::optional<exitstatus> waitexit(milliseconds timeout);
  // Reads what is there within `timeout`; true when anything happened.
  bool pump(milliseconds timeout);

  // The screen.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  cell cellat(int row, int col) const;
  std::string rowtext(int row) const;  // UTF-8, trailing blanks removed
  std::string screentext() const;      // every row, joined by line feeds
  bool contains(std::string_view utf8) const;
  std::optional<position> find(std::string_view utf8) const;  // first place, in cells
  cursorstate cursor() const;
  int bells() const { return bells_; }
  bool altscreen() const { return altscreen_; }
  std::string title() const { return title_; }
  // The alternate screen as text (as screentext) just before the program
  // last cleared or left it, unless it was blank: what it showed before
  // restoring the terminal. Empty until then.
  const std::string& lastaltscreen() const { return lastaltscreen_; }
  colour torgb(colour c) const;  // an indexed or default colour as the emulator shows it

  // Every byte the program has written to the terminal, and for each byte
  // value how often the terminal acted on it as a control character (C0,
  // DEL, or C1 outside UTF-8), counted outside and inside escape sequences.
  const std::string& output() const { return output_; }
  const std::array<int, 256>& controls() const { return controls_; }
  std::chrono::steady_clock::time_point lastoutputat() const { return lastoutput_; }
  const std::string& errors() const { return errors_; }  // standard error
  // Standard output, with stdoutpipe.
  const std::string& printed() const { return printed_; }

  std::optional<exitstatus> status() const { return status_; }
  // What the program used over its whole run (CPU time, peak resident size,
  // context switches); filled in when it has ended.
  const rusage& usage() const { return usage_; }
  termios startmodes() const { return startmodes_; }
  // The modes of the terminal now (read on the master, which reflects the
  // program's side; still valid after the program ended).
  termios modes() const;

  // The bytes written to the terminal that nobody has read yet: after the
  // program's end, what the shell would read next.
  std::size_t unreadinput() const;

  // Screen, cursor, state, standard error and the last output bytes, for
  // failure messages.
  std::string dump() const;

 private:
  void step(milliseconds timeout);
  void readoutput();
  void readerrors();  // standard error, and standard output's pipe
  static void readpipe(int& fd, std::string& into);
  void writeinput();
  void feed(std::string_view bytes);
  void writeemulator(std::size_t end);  // output_ up to `end`
  void reap();
  void drain();
  bool finished() const { return status_.has_value() && drained_; }

  static int onbell(void* user);
  static int onprop(VTermProp prop, VTermValue* val, void* user);
  static void onterminaloutput(const char* s, std::size_t len, void* user);
  static int oncontrol(unsigned char control, void* user);

  int rows_;
  int cols_;
  int master_ = -1;
  int slave_ = -1;  // held open so the modes survive the child and reads never see EIO
  int errfd_ = -1;
  int outfd_ = -1;  // standard output's pipe, with stdoutpipe
  int pidfd_ = -1;
  pid_t pid_ = -1;
  std::optional<exitstatus> status_;
  rusage usage_{};
  bool drained_ = false;
  bool stalled_ = false;
  std::string slavename_;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTerm* scanner_ = nullptr;  // a second parser, only to count control bytes
  VTermScreenCallbacks screencallbacks_{};
  VTermParserCallbacks scannercallbacks_{};

  std::string pending_;  // input not yet written
  bool answers_ = true;
  bool droppinganswer_ = false;
  std::string output_;
  std::string errors_;
  std::string printed_;
  std::array<int, 256> controls_{};
  int bells_ = 0;
  bool altscreen_ = false;
  bool cursorvisible_ = true;
  std::string title_;
  std::string lastaltscreen_;
  std::size_t emulated_ = 0;  // bytes of output_ the emulator has had
  termios startmodes_{};
  std::chrono::steady_clock::time_point lastoutput_;
};

}  // namespace quintaro::e2e
