// Nothing lost and every way out restores, through the real program: output
// that waits for a terminal that falls behind or is left non-blocking, every
// signal that ends the process (also while the terminal reads nothing),
// pastes that are only text (Ctrl-C and Ctrl-Z inside them, a suspend in
// the middle of one, one begun behind the size notice), a burst of copies,
// and long or odd terminal descriptions.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calcform.h"
#include "faultkit.h"
#include "harness.h"
#include "smallforms.h"

namespace quintaro::e2e {
namespace {

using faults::brokenterminal;

using std::chrono::steady_clock;

std::string signame(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  if (abbrev != nullptr) return std::string("SIG") + abbrev;
  return "signal " + std::to_string(sig);
}

// The first child of a process (the program under its shell).
pid_t childof(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

class nothinglost : public smallformtest {
 protected:
  nothinglost() : smallformtest(twofields) {}
  // Under an interactive shell with job control: after the program stops,
  // a line ends the shell's read and `fg` brings it back.
  launch underjobcontrol() const {
    launch how = quintaro();
    how.program = "/bin/bash";
    how.args = {"--norc", "-i", "-c", "\"$0\"; read -r line; fg", QUINTARO_BINARY};
    return how;
  }
  // Waits until `f` shows `text` and nothing more comes.
  static bool shows(ptysession& t, const formfield& f, const std::string& text) {
    return t.waituntil([&] { return fieldshown(t, f) == text; }, patience) &&
           t.waitquiet(milliseconds(150), patience) && fieldshown(t, f) == text;
  }
};

// Every resize draws the whole screen again; unread, the frames fill the
// terminal's buffer until the program's writes wait.
void floodunread(ptysession& t, int resizes) {
  t.stopreading();
  for (int i = 0; i < resizes; ++i) {
    t.resize(i % 2 == 0 ? 30 : 19, i % 2 == 0 ? 100 : 80);
    std::this_thread::sleep_for(milliseconds(15));
  }
}

// A terminal left non-blocking and read late: every frame still arrives
// whole, and what is typed afterwards shows.
TEST(waiting, ANonBlockingTerminalReadLateEndsWithTheWholeScreenDrawn) {
  scratchdir dir;
  launch how = calculator(dir);
  how.nonblocking = true;
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  floodunread(t, 40);
  const std::size_t before = t.output().size();
  t.resumereading();
  t.pump(milliseconds(500));
  ASSERT_TRUE(t.waitquiet(milliseconds(200), patience));
  std::printf("%zu bytes read late\n", t.output().size() - before);
  t.send("7");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("FirstNo")) == "7"; }, patience))
      << "a typed 7 never appeared\n"
      << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(100), patience));

  // The same screen as a run that was read all along.
  ptysession fresh(calculator(dir));
  fresh.resize(19, 80);
  ASSERT_TRUE(fresh.waituntil([&] { return calcshown(fresh); }, patience)) << fresh.dump();
  fresh.send("7");
  ASSERT_TRUE(
      fresh.waituntil([&] { return fieldshown(fresh, calcfield("FirstNo")) == "7"; }, patience));
  ASSERT_TRUE(fresh.waitquiet(milliseconds(100), patience));
  // The clock may have moved on between the two.
  const auto withoutclock = [](const ptysession& s) {
    std::string text;
    for (int r = 0; r < s.rows(); ++r)
      if (r != calcfield("time").row + 1 && r != calcfield("date").row + 1)
        text += s.rowtext(r) + "\n";
    return text;
  };
  EXPECT_EQ(withoutclock(t), withoutclock(fresh)) << t.dump();
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0);
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
}

// A terminal that reads nothing holds the program inside its write; every
// terminating signal still ends it at once, and the terminal is restored
// once it reads again.
TEST_F(nothinglost, EverySignalEndsAProgramWhoseTerminalDoesNotRead) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT}) {
    launch how = quintaro();
    for (std::string& e : how.env)
      if (e.starts_with("ASAN_OPTIONS=")) e += ":handle_segv=0:handle_abort=0";
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << signame(sig) << t.dump();
    floodunread(t, 60);
    const auto sent = steady_clock::now();
    t.sendsignal(sig);
    EXPECT_TRUE(t.waituntil([&] { return t.ended(); }, std::chrono::seconds(2)))
        << signame(sig) << " did not end the program within 2 s";
    const auto took = steady_clock::now() - sent;
    std::printf("%s: ended %lld ms after it was sent\n", signame(sig).c_str(),
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(took).count()));
    t.resumereading();
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << signame(sig) << t.dump();
    EXPECT_EQ(st->shellstatus(), 128 + sig) << signame(sig);
    EXPECT_EQ(brokenterminal(t), "")
        << signame(sig) << " after " << std::chrono::duration_cast<milliseconds>(took).count()
        << " ms\n"
        << t.dump();
  }
}

// Every signal whose default action ends the process restores the terminal
// first and ends the program with the signal's own status.
TEST_F(nothinglost, EveryTerminatingSignalRestoresWithItsStatus) {
  std::vector<int> signals = {SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,      SIGPOLL, SIGPWR,
                              SIGSTKFLT, SIGSYS,  SIGTRAP, SIGRTMIN,  SIGRTMIN + 5, SIGRTMAX};
  for (const int sig : signals) {
    ptysession t(quintaro());
    ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << signame(sig) << t.dump();
    t.sendsignal(sig);
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << signame(sig) << t.dump();
    EXPECT_EQ(st->shellstatus(), 128 + sig) << signame(sig);
    EXPECT_EQ(brokenterminal(t), "") << signame(sig) << '\n' << t.dump();
  }
}

// Ctrl-C and Ctrl-Z inside a paste are dropped as every control is: the
// paste types its text and nothing else, and the program runs on.
TEST_F(nothinglost, APasteWithCtrlCAndCtrlZTypesOnlyItsText) {
  ptysession t(quintaro());
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("\t");
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, note.cell()); }, patience)) << t.dump();
  t.send(
      "\x1b[200~3.14\x1a"
      "echo PASTE-RAN\x03!\x1b[201~");
  EXPECT_TRUE(shows(t, note, "3.14echo PASTE-RAN!")) << t.dump();
  EXPECT_FALSE(t.ended()) << t.dump();
  // Typed, Ctrl-C still breaks off at once.
  t.send("\x03");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 130);
  EXPECT_NE(t.errors().find("Program interrupted"), std::string::npos) << t.errors();
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
}

// The same through tmux, whose paste-buffer sends the paste marked.
TEST_F(nothinglost, APasteThroughTmuxWithCtrlCAndCtrlZTypesOnlyItsText) {
  const char* tmux = "/usr/bin/tmux";
  if (access(tmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string socket = "quintaro-e2e-paste-" + std::to_string(getpid());
  launch how = quintaro();
  ++how.rows;  // tmux's status line
  how.program = tmux;
  how.args = {"-L",
              socket,
              "-f",
              "/dev/null",
              "new-session",
              "-c",
              dir().path().string(),
              QUINTARO_BINARY,
              ";",
              "set-option",
              "exit-unattached",
              "on"};
  how.env.push_back("TMUX_TMPDIR=" + dir().path().string());
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("\t");
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, note.cell()); }, patience)) << t.dump();
  const std::string tmuxcmd =
      "TMUX_TMPDIR='" + dir().path().string() + "' " + tmux + " -L " + socket + " -f /dev/null ";
  ASSERT_EQ(
      std::system((tmuxcmd + "set-buffer \"$(printf '3.14\\032echo PASTE-RAN\\003!')\"").c_str()),
      0);
  ASSERT_EQ(std::system((tmuxcmd + "paste-buffer -p").c_str()), 0);
  EXPECT_TRUE(shows(t, note, "3.14echo PASTE-RAN!")) << t.dump();
  EXPECT_FALSE(t.contains("PASTE-RAN\n")) << t.dump();
  t.send("\x1b");
  EXPECT_TRUE(t.waitexit(patience)) << "tmux did not end with the program\n" << t.dump();
}

// Keys typed just before and after Ctrl-Z, in one read, are kept: after fg
// they are all there.
TEST_F(nothinglost, KeysAroundCtrlZAreKept) {
  ptysession t(underjobcontrol());
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send(
      "12\x1a"
      "3");
  ASSERT_TRUE(
      t.waituntil([&] { return t.errors().find("Stopped") != std::string::npos; }, patience))
      << t.dump();
  EXPECT_EQ(brokenterminal(t), "") << "while stopped\n" << t.dump();
  t.send("\n");
  EXPECT_TRUE(shows(t, firstno, "123")) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// A suspend in the middle of a paste: its time limit counts only the time
// the program runs, so the rest of it after fg is still the paste (its Tab
// dropped, not a key that moves on).
TEST_F(nothinglost, APasteGoesOnAcrossASuspend) {
  ptysession t(underjobcontrol());
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("\x1b[200~12");
  ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
  const pid_t program = childof(t.pid());
  ASSERT_GT(program, 0);
  kill(program, SIGTSTP);
  ASSERT_TRUE(
      t.waituntil([&] { return t.errors().find("Stopped") != std::string::npos; }, patience))
      << t.dump();
  std::this_thread::sleep_for(milliseconds(700));  // longer than the paste's time limit
  t.send("\n");
  ASSERT_TRUE(t.waituntil([&] { return t.altscreen() && formshown(t); }, patience)) << t.dump();
  t.send("\t34\x1b[201~");
  EXPECT_TRUE(shows(t, firstno, "1234")) << t.dump();
  EXPECT_EQ(fieldshown(t, note), "") << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// A paste that began while the size notice stood is refused to its end,
// however soon the terminal is made large enough.
TEST_F(nothinglost, APasteBegunBehindTheSizeNoticeIsRefusedToItsEnd) {
  ptysession t(quintaro());
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.resize(4, 20);
  ASSERT_TRUE(t.waituntil([&] { return !t.contains("Operand"); }, patience)) << t.dump();
  t.send("\x1b[200~12");
  ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
  t.resize(8, 33);
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("34\x1b[201~");
  ASSERT_TRUE(t.waitquiet(milliseconds(150), patience));
  EXPECT_EQ(fieldshown(t, firstno), "") << t.dump();
  EXPECT_GE(t.bells(), 1) << "refused without the bell";
  t.send("5");
  EXPECT_TRUE(shows(t, firstno, "5")) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// Each copy replaces the clipboard: a burst of them sends a few sequences,
// not one per copy.
TEST_F(nothinglost, ABurstOfCopiesIsBounded) {
  ptysession t(quintaro());
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("42");
  ASSERT_TRUE(shows(t, firstno, "42")) << t.dump();
  constexpr int copies = 10000;
  std::string burst;
  for (int i = 0; i < copies; ++i) burst += "\x1b[2;5~";
  const std::size_t before = t.output().size();
  t.send(burst);
  t.send("7");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "427"; }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(100), patience));
  const std::string_view since = std::string_view(t.output()).substr(before);
  std::size_t sequences = 0;
  for (std::size_t at = since.find("\x1b]52;"); at != std::string_view::npos;
       at = since.find("\x1b]52;", at + 1))
    ++sequences;
  std::printf("%d copies: %zu clipboard sequences, %zu bytes\n", copies, sequences, since.size());
  EXPECT_GE(sequences, 1u);
  EXPECT_LT(sequences, copies / 20) << since.size() << " bytes for " << copies << " copies";
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// A terminal description of our own, compiled into `dir`/terminfo; false
// when tic is missing or refuses it.
bool compileentry(const workdir& dir, const std::string& source) {
  if (access("/usr/bin/tic", X_OK) != 0) return false;
  const auto file = dir.path() / "entry.src";
  std::ofstream(file) << source;
  const std::string command = "/usr/bin/tic -x -o '" + (dir.path() / "terminfo").string() + "' '" +
                              file.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

launch withentry(launch how, const workdir& dir, const std::string& name) {
  for (std::string& e : how.env)
    if (e.starts_with("TERM=")) e = "TERM=" + name;
  how.env.push_back("TERMINFO=" + (dir.path() / "terminfo").string());
  return how;
}

// Mode strings longer than any room kept for them: the crash reset still
// leaves the alternate screen and switches every mode off.
TEST_F(nothinglost, ALongCnormIsRestoredOnACrash) {
  std::string pad;
  for (int i = 0; i < 234; ++i) pad += "\\E[m";
  ASSERT_TRUE(compileentry(
      dir(), "quintaro-longmodes|xterm with long mode strings,\n\tcnorm=\\E[?12l\\E[?25h" + pad +
                 ",\n\trmkx=\\E[?1l\\E>" + pad + ",\n\tuse=xterm-256color,\n"))
      << "tic is missing or refused the entry";
  launch how = withentry(quintaro(), dir(), "quintaro-longmodes");
  for (std::string& e : how.env)
    if (e.starts_with("ASAN_OPTIONS=")) e += ":handle_segv=0";
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.sendsignal(SIGSEGV);
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 128 + SIGSEGV);
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
}

// Capabilities whose parameters are not the numbers (or for the clipboard
// the two strings) the program passes are never expanded: a cursor motion
// with %s is none, and the program refuses the terminal; colours, the
// cursor style, the mouse and the clipboard with %s are taken as lacking.
TEST_F(nothinglost, CapabilitiesWithOtherParametersAreRefusedWithoutACrash) {
  ASSERT_TRUE(compileentry(dir(),
                           "quintaro-badcup|cursor motion with a string,\n"
                           "\tcup=\\E[%p1%s;%p2%dH, use=xterm-256color,\n"
                           "quintaro-badparams|other strings with strings,\n"
                           "\tsetaf=\\E[3%p1%sm, setab=\\E[4%p1%sm, Ss=\\E[%p1%s q,\n"
                           "\tXM=\\E[?1000%p1%s, Ms=\\E]52;%p1%s;%p3%s\\007,\n"
                           "\tuse=xterm-256color,\n"))
      << "tic is missing or refused the entry";
  {
    ptysession t(withentry(quintaro(), dir(), "quintaro-badcup"));
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 2) << t.dump();
    EXPECT_EQ(t.errors(), "quintaro: terminal type 'quintaro-badcup' cannot move the cursor\n");
  }
  ptysession t(withentry(quintaro(), dir(), "quintaro-badparams"));
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("5");
  ASSERT_TRUE(shows(t, firstno, "5")) << t.dump();
  t.send("\x1b[2;5~");  // Ctrl-Ins: no clipboard sequence to send, the bell
  ASSERT_TRUE(t.waituntil([&] { return t.bells() == 1; }, patience)) << t.dump();
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(t.output().find("\x1b]52;"), std::string::npos) << escapebytes(t.output());
  EXPECT_EQ(t.errors(), "");
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
}

// --print into a pipe whose reader has gone: the documented error, not a
// silent end by SIGPIPE.
TEST_F(nothinglost, PrintIntoAClosedPipeSaysSo) {
  launch how = quintaro();
  how.program = "/bin/bash";
  how.args = {"-c", "\"$0\" --print | :; echo \"status ${PIPESTATUS[0]}\" >&2", QUINTARO_BINARY};
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  std::this_thread::sleep_for(milliseconds(100));  // the reader has surely gone
  t.send("5");
  ASSERT_TRUE(shows(t, firstno, "5")) << t.dump();
  t.send("\x1b[21~");  // F10
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  EXPECT_EQ(t.errors(), "quintaro: cannot write the result: Broken pipe\nstatus 2\n");
}

}  // namespace
}  // namespace quintaro::e2e
