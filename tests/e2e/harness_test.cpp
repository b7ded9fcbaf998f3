// The harness itself, on small shell programs: what it reads back must be
// what a terminal shows, or the end-to-end tests prove nothing.

#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace quintaro::e2e {
namespace {

// Runs short scripts and small system programs in a pseudo-terminal session, then compares what
// the session reports with what a terminal would hold. Typical control flow is shell() for the
// launch settings, a ptysession started from them, and runtoend() before the checks, so that they
// see the final state. Tests that act on a running program first wait for a known text, or their
// input could come before the program is ready. Sessions are not shared between tests.
constexpr milliseconds patience{5000};  // generous: waits end as soon as they are met

// Tests that need another program take this launch and overwrite program and args, keeping the
// environment and the 10 by 40 screen.
launch shell(const std::string& script, int rows = 10, int cols = 40) {
  launch how;
  how.program = "/bin/sh";
  how.args = {"-c", script};
  how.env = terminalenv();
  how.rows = rows;
  how.cols = cols;
  return how;
}

// An empty result from waitexit means the limit passed. Throwing then fails the test with the
// screen in the message, instead of letting later checks read a half-finished state.
exitstatus runtoend(ptysession& t) {
  auto st = t.waitexit(patience);
  if (!st) throw std::runtime_error("program did not end:\n" + t.dump());
  return *st;
}

TEST(ptysession, ShowsTextAndReportsExitCode) {
  ptysession t(shell("printf 'hello\\nworld'; exit 3"));
  auto st = runtoend(t);
  EXPECT_EQ(st.code, 3);
  EXPECT_EQ(st.signal, 0);
  EXPECT_EQ(t.rowtext(0), "hello") << t.dump();
  EXPECT_EQ(t.rowtext(1), "world") << t.dump();
  EXPECT_EQ(t.output(), "hello\r\nworld") << "the terminal turns the line feed into CR LF";
  EXPECT_EQ(t.find("world"), (position{1, 0}));
  // Rows and columns count from 0: the five letters of "world" leave the cursor at row 1, column
  // 5.
  EXPECT_EQ(t.cursor(), (cursorstate{1, 5, true}));
}

TEST(ptysession, ReadsEveryByteWrittenJustBeforeTheEnd) {
  // A large burst right before exit must not be lost between the end of the
  // program and the last read.
  ptysession t(shell("head -c 200000 /dev/zero | tr '\\0' x; printf END"));
  runtoend(t);
  // 200000 times x plus the three letters of END; with no line feed in the stream, no CR is added.
  EXPECT_EQ(t.output().size(), 200003u);
  EXPECT_TRUE(t.output().ends_with("xxEND"));
  // 200000 is exactly 5000 rows of 40 columns, so END starts a fresh row and is not split across
  // two.
  EXPECT_TRUE(t.contains("END")) << t.dump();
}

TEST(ptysession, ReadsColoursAndAttributesPerCell) {
  // Colours and attributes add up until a 0 clears them: c keeps the 31;44 of b and adds bold,
  // blink and reverse, while d and e each start with 0 and so inherit nothing.
  ptysession t(shell(
      "printf 'a\\033[31;44mb\\033[1;5;7mc\\033[0;38;5;200;48;2;1;2;3md\\033[0;4;3me\\033[0m'"));
  runtoend(t);
  struct expected {
    int col;
    colour fg, bg;
    bool bold, blink, reverse, underline, italic;
  };
  const expected cases[] = {
      {0, colour{}, colour{}, false, false, false, false, false},
      {1, colour::ofindex(1), colour::ofindex(4), false, false, false, false, false},
      {2, colour::ofindex(1), colour::ofindex(4), true, true, true, false, false},
      {3, colour::ofindex(200), colour::ofrgb(1, 2, 3), false, false, false, false, false},
      {4, colour{}, colour{}, false, false, false, true, true},
  };
  for (const auto& e : cases) {
    cell c = t.cellat(0, e.col);
    // The column is also the letter's distance from a: column 3 must hold d.
    EXPECT_EQ(c.ch(), static_cast<char32_t>(U'a' + e.col)) << "col " << e.col;
    EXPECT_EQ(c.fg, e.fg) << "col " << e.col;
    EXPECT_EQ(c.bg, e.bg) << "col " << e.col;
    EXPECT_EQ(c.bold, e.bold) << "col " << e.col;
    EXPECT_EQ(c.blink, e.blink) << "col " << e.col;
    EXPECT_EQ(c.reverse, e.reverse) << "col " << e.col;
    EXPECT_EQ(c.underline, e.underline) << "col " << e.col;
    EXPECT_EQ(c.italic, e.italic) << "col " << e.col;
  }
  // A direct colour must pass through unchanged. For an indexed one only the conversion is
  // checked, not the palette's value.
  EXPECT_EQ(t.torgb(colour::ofrgb(9, 8, 7)), colour::ofrgb(9, 8, 7));
  EXPECT_FALSE(t.torgb(colour::ofindex(1)).indexed);
}

TEST(ptysession, DecodesUtf8IntoUnicodeCells) {
  // The bytes are in octal: 342 224 214 is E2 94 8C, the UTF-8 form of U+250C.
  ptysession t(shell("printf '\\342\\224\\214\\342\\224\\200\\342\\224\\220 \\344\\270\\255!'"));
  runtoend(t);
  EXPECT_EQ(t.cellat(0, 0).ch(), U'\u250C');
  EXPECT_EQ(t.cellat(0, 1).ch(), U'\u2500');
  EXPECT_EQ(t.cellat(0, 2).ch(), U'\u2510');
  // A wide character takes two cells; the right one holds nothing.
  EXPECT_EQ(t.cellat(0, 4).ch(), U'\u4E2D');
  EXPECT_EQ(t.cellat(0, 4).width, 2);
  EXPECT_TRUE(t.cellat(0, 5).chars.empty());
  EXPECT_EQ(t.cellat(0, 6).ch(), U'!');
  EXPECT_EQ(t.rowtext(0), "\u250C\u2500\u2510 \u4E2D!");
  EXPECT_EQ(t.find("\u2510"), (position{0, 2}));
  // The position counts cells, not bytes or characters: the exclamation mark is at byte 13 and is
  // the sixth character, but stands in column 6 because the wide character takes two cells.
  EXPECT_EQ(t.find("!"), (position{0, 6}));
}

TEST(ptysession, CountsBellsButNotTheBelEndingATitle) {
  // An octal escape takes at most three digits, so the last c is text that follows the title.
  ptysession t(shell("printf 'a\\007b\\007\\033]0;my title\\007c'"));
  runtoend(t);
  EXPECT_EQ(t.bells(), 2);
  EXPECT_EQ(t.title(), "my title");
  EXPECT_EQ(t.rowtext(0), "abc");
}

TEST(ptysession, CountsControlBytesTheTerminalActsOn) {
  // Bytes 1 and 14 as text, a colour sequence (its ESC is no stray
  // control), and a line feed.
  ptysession t(shell("printf 'a\\001b\\016\\033[31mc\\n'"));
  runtoend(t);
  const auto& ctl = t.controls();
  EXPECT_EQ(ctl[1], 1);
  EXPECT_EQ(ctl[0x0e], 1);
  EXPECT_EQ(ctl[0x0a], 1);
  EXPECT_EQ(ctl[0x0d], 1) << "the terminal's ONLCR turns the line feed into CR LF";
  EXPECT_EQ(ctl[0x1b], 0);
  EXPECT_EQ(ctl[0x07], 0);
}

TEST(ptysession, TracksTheAlternateScreen) {
  ptysession t(shell("printf before; tput smcup; printf inside; read x; tput rmcup"));
  ASSERT_TRUE(t.waitfortext("inside", patience)) << t.dump();
  EXPECT_TRUE(t.altscreen());
  EXPECT_FALSE(t.contains("before")) << t.dump();
  // The line discipline turns this CR into the line feed that ends the script's read; until then
  // the alternate screen stays up to be checked.
  t.send("\r");
  runtoend(t);
  EXPECT_FALSE(t.altscreen());
  EXPECT_TRUE(t.contains("before")) << t.dump();
  EXPECT_FALSE(t.contains("inside")) << t.dump();
}

TEST(ptysession, KeepsTheAlternateScreenAsItWasLeft) {
  struct row {
    const char* label;
    const char* script;
  };
  const row rows[] = {
      {"one write", "printf 'normal\\033[?1049hbye now\\033[?1049l'"},
      // The sequence that leaves comes in two reads.
      {"split", "printf 'normal\\033[?1049hbye now\\033[?10'; sleep 0.05; printf '49l'"},
  };
  for (const auto& r : rows) {
    ptysession t(shell(r.script));
    runtoend(t);
    // The cursor stays in column 6 on the alternate screen.
    EXPECT_EQ(t.lastaltscreen().substr(0, 13), "      bye now") << r.label;
    EXPECT_FALSE(t.altscreen()) << r.label;
    EXPECT_EQ(t.rowtext(0), "normal") << r.label << '\n' << t.dump();
  }
  // Leaving without ever having entered must not record a screen.
  ptysession never(shell("printf '\\033[?1049l'"));
  runtoend(never);
  EXPECT_EQ(never.lastaltscreen(), "");
}

TEST(ptysession, TracksCursorPositionAndVisibility) {
  ptysession t(shell("printf '\\033[5;10H\\033[?25l'"));
  runtoend(t);
  // The sequence counts from 1, so 5;10 becomes row 4, column 9; ?25l hides the cursor.
  EXPECT_EQ(t.cursor(), (cursorstate{4, 9, false}));
}

TEST(ptysession, KeepsStandardErrorApart) {
  ptysession t(shell("echo on-screen; echo oops >&2"));
  runtoend(t);
  // A bare line feed, where the terminal would have made CR LF.
  EXPECT_EQ(t.errors(), "oops\n");
  EXPECT_TRUE(t.contains("on-screen"));
  EXPECT_FALSE(t.contains("oops")) << t.dump();
}

TEST(ptysession, SendsKeysThroughTheLineDiscipline) {
  // Cooked mode: the terminal echoes the line, then cat repeats it; Ctrl-D
  // at the start of a line ends cat's input.
  launch how = shell("");
  how.program = "/bin/cat";
  how.args = {};
  ptysession t(how);
  t.send("hello\r");
  // Row 0 is the echo and row 1 is cat's copy, so this wait also proves that cat has taken the
  // line before Ctrl-D is sent.
  ASSERT_TRUE(t.waituntil([&] { return t.rowtext(1) == "hello"; }, patience)) << t.dump();
  EXPECT_EQ(t.rowtext(0), "hello");
  t.send("\x04");
  EXPECT_EQ(runtoend(t).code, 0);
}

TEST(ptysession, EncodesKeysForTheTerminalModes) {
  // With application cursor keys on, Up is ESC O A, as a real terminal sends.
  ptysession t(
      shell("stty raw -echo; printf '\\033[?1hREADY'; head -c 6 | od -An -tx1; stty sane"));
  // READY is printed after both mode changes, so keys sent from here on meet raw mode and
  // application cursor keys.
  ASSERT_TRUE(t.waitfortext("READY", patience)) << t.dump();
  t.presskey(VTERM_KEY_UP);
  t.presskey(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
  // Up fills three of the six bytes head takes. Ctrl-Left is longer, ESC [ 1 ; 5 D, so only its
  // first three show.
  ASSERT_TRUE(t.waitfortext("1b 4f 41 1b 5b 31", patience)) << t.dump();
  runtoend(t);
}

TEST(ptysession, AnswersTerminalQueries) {
  // A cursor position report, as programs ask of the terminal.
  ptysession t(shell("stty raw -echo; printf '\\033[3;4H\\033[6n'; head -c 6 | od -An -c"));
  // The reply is exactly the six bytes head waits for. It has no line end, so cooked mode would
  // hold it back.
  ASSERT_TRUE(t.waitfortext("033   [   3   ;   4   R", patience)) << t.dump();
  runtoend(t);
}

TEST(ptysession, ReportsTheModesLeftBehind) {
  struct row {
    const char* label;
    const char* script;
    bool restored;
  };
  const row rows[] = {
      {"restores", "s=$(stty -g); stty raw -echo -ixon; stty \"$s\"", true},
      {"leaves raw", "stty raw -echo", false},
  };
  for (const auto& r : rows) {
    ptysession t(shell(r.script));
    runtoend(t);
    std::string diff = modediff(t.startmodes(), t.modes());
    if (r.restored) {
      EXPECT_EQ(diff, "") << r.label;
    } else {
      // Raw mode changes other flags too, so these two are searched for instead of comparing the
      // whole text.
      EXPECT_NE(diff.find("lflag ECHO: on -> off"), std::string::npos) << r.label << '\n' << diff;
      EXPECT_NE(diff.find("lflag ICANON: on -> off"), std::string::npos) << r.label << '\n' << diff;
    }
  }
}

TEST(ptysession, StartsInCookedModeWithUtf8Input) {
  ptysession t(shell("exit 0"));
  termios m = t.startmodes();
  EXPECT_NE(m.c_lflag & ECHO, 0u);
  EXPECT_NE(m.c_lflag & ICANON, 0u);
  EXPECT_NE(m.c_lflag & ISIG, 0u);
  EXPECT_NE(m.c_iflag & IUTF8, 0u);
}

TEST(ptysession, ResizesTerminalAndEmulator) {
  // The trap is set before "ready" is printed, or an early resize would be missed. The shell runs
  // a trap only once the current command ends, hence the very short sleeps.
  ptysession t(shell("trap 'stty size' WINCH; printf ready; while :; do sleep 0.01; done"));
  ASSERT_TRUE(t.waitfortext("ready", patience)) << t.dump();
  t.resize(30, 100);
  ASSERT_TRUE(t.waitfortext("30 100", patience)) << t.dump();
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.cols(), 100);
  // The last cell of the new size, far outside the 10 by 40 grid the session began with.
  EXPECT_EQ(t.cellat(29, 99).ch(), U' ');
}

TEST(ptysession, ReportsEndBySignal) {
  struct row {
    int sig;
    int shellstatus;
  };
  // The shell's status is 128 plus the signal number: SIGTERM is 15, giving 143.
  for (auto r : {row{SIGTERM, 143}, row{SIGHUP, 129}, row{SIGKILL, 137}}) {
    launch how = shell("");
    how.program = "/bin/sleep";
    how.args = {"30"};
    ptysession t(how);
    t.sendsignal(r.sig);
    auto st = runtoend(t);
    EXPECT_EQ(st.signal, r.sig) << "signal " << r.sig;
    EXPECT_EQ(st.code, -1) << "signal " << r.sig;
    EXPECT_EQ(st.shellstatus(), r.shellstatus) << "signal " << r.sig;
  }
}

TEST(ptysession, GivesTheChildADefaultSignalState) {
  // SIGINT ignored in the test runner must not stay ignored in the child.
  auto old = std::signal(SIGINT, SIG_IGN);
  launch how = shell("");
  how.program = "/bin/sleep";
  how.args = {"30"};
  ptysession t(how);
  // Restored only after the child has started: an ignored signal stays ignored across exec, and
  // that is the state the child must be freed from.
  std::signal(SIGINT, old);
  t.sendsignal(SIGINT);
  EXPECT_EQ(runtoend(t).signal, SIGINT);
}

TEST(ptysession, StandardInputCanBeNoTerminal) {
  launch how = shell("[ -t 0 ] && echo in-tty || echo in-notty; [ -t 1 ] && echo out-tty");
  how.stdinterminal = false;
  ptysession t(how);
  runtoend(t);
  EXPECT_TRUE(t.contains("in-notty")) << t.dump();
  EXPECT_TRUE(t.contains("out-tty")) << t.dump();
}

TEST(ptysession, RunsInTheGivenDirectoryAndEnvironment) {
  launch how = shell("pwd; echo \"$TERM $LANG $LC_ALL ${HOSTNAME:-none}\"");
  how.workdir = "/tmp";
  how.env = terminalenv("linux", "C");
  ptysession t(how);
  runtoend(t);
  EXPECT_EQ(t.rowtext(0), "/tmp");
  // A HOSTNAME exported by the test runner would replace "none" if it leaked into the child.
  EXPECT_EQ(t.rowtext(1), "linux C C none");
}

TEST(ptysession, FailsToStartAMissingProgram) {
  launch how = shell("");
  how.program = "/nonexistent/program";
  EXPECT_THROW(ptysession{how}, std::runtime_error);
  // A valid program again, so that only the directory can cause the second failure.
  how.program = "/bin/sh";
  how.workdir = "/nonexistent/dir";
  EXPECT_THROW(ptysession{how}, std::runtime_error);
}

TEST(ptysession, WaitsGiveUpAtTheirTimeout) {
  launch how = shell("");
  how.program = "/bin/sleep";
  how.args = {"30"};
  ptysession t(how);
  // sleep writes nothing and outlives these short waits, so the first three must fail, while the
  // wait for silence succeeds.
  EXPECT_FALSE(t.waitfortext("never", milliseconds(50)));
  EXPECT_FALSE(t.waitexit(milliseconds(50)).has_value());
  EXPECT_FALSE(t.pump(milliseconds(20)));
  EXPECT_TRUE(t.waitquiet(milliseconds(30), patience));
}

TEST(ptysession, WaitsGiveUpAtOnceWhenTheProgramHasEnded) {
  ptysession t(shell("printf done"));
  runtoend(t);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t.waitfortext("never", milliseconds(60000)));
  // Half the limit given above: wide enough for a slow machine, yet only an early return can meet
  // it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(30000));
}

TEST(ptysession, WaitsForQuietAfterABurst) {
  ptysession t(shell("printf one; sleep 0.1; printf two; sleep 30"));
  // Waiting for "two" comes first because the 0.1 s pause is longer than the 50 ms of quiet asked
  // for, which could otherwise be met after "one".
  ASSERT_TRUE(t.waitfortext("two", patience)) << t.dump();
  EXPECT_TRUE(t.waitquiet(milliseconds(50), patience));
  EXPECT_EQ(t.rowtext(0), "onetwo");
}

TEST(ptysession, KillsTheChildOnDestruction) {
  pid_t pid;
  {
    launch how = shell("");
    how.program = "/bin/sleep";
    how.args = {"30"};
    ptysession t(how);
    pid = t.pid();
    ASSERT_EQ(kill(pid, 0), 0);
  }
  // Signal 0 only asks whether the process exists. A killed child not yet waited for would still
  // answer, so failure here shows more than its death.
  EXPECT_NE(kill(pid, 0), 0) << "the child was reaped";
}

TEST(ptysession, ReportsResourceUsageAtTheEnd) {
  ptysession t(shell("i=0; while [ $i -lt 50000 ]; do i=$((i+1)); done"));
  runtoend(t);
  const rusage& u = t.usage();
  EXPECT_GT(u.ru_maxrss, 0);
  // User and system time are added in microseconds, as either alone may be 0.
  EXPECT_GT(u.ru_utime.tv_sec * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_sec * 1000000 +
                u.ru_stime.tv_usec,
            0);
}

TEST(ptysession, DumpShowsScreenAndState) {
  // The script ends without leaving the alternate screen, so the dump must still report it on.
  ptysession t(shell("printf 'line one\\033[?1049h'; echo bad >&2; exit 4", 3, 20));
  runtoend(t);
  std::string d = t.dump();
  EXPECT_NE(d.find("screen 3x20"), std::string::npos) << d;
  EXPECT_NE(d.find("alternate screen on"), std::string::npos) << d;
  EXPECT_NE(d.find("exit code 4"), std::string::npos) << d;
  EXPECT_NE(d.find("stderr: \"bad\\x0a\""), std::string::npos) << d;
  EXPECT_NE(d.find("\\e[?1049h"), std::string::npos) << d;
}

TEST(escapebytes, ShowsControlBytesVisibly) {
  // The length 9 counts the bytes without the terminating null. The two bytes of the UTF-8 letter
  // are escaped one by one, and the backslash is doubled to keep it distinct from an escape.
  EXPECT_EQ(escapebytes(std::string("a\x1b[1m\x07\\\xc3\xa9", 9)), "a\\e[1m\\x07\\\\\\xc3\\xa9");
}

}  // namespace
}  // namespace quintaro::e2e
