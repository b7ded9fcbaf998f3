/*
 * Checks two duties of the process-wide terminal state: turning raised signals into bits with a
 * readable wake descriptor, and writing an armed reset string in an emergency. The signal tests
 * install handlers first and uninstall them afterwards. The emergency tests use pipes in place of
 * a terminal, so the bytes written can be read back and compared. The stack overflow test runs in
 * a forked child, since the overflow would otherwise take the test program down.
 */
#include "term/terminalstate.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <string>

namespace quintaro {
namespace {

// Looks without waiting, and POLLIN is tested by itself because poll() also returns 1 for a mere
// hangup or error.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// Lets the tests compare handlers before and after an install, as a null new action leaves the
// signal's setting as it was.
void (*dispositionof(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

class TerminalStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(terminalstate::install(failure)) << failure;
  }
  // The fixture gives back the old handlers after each test, so the tests that install by hand
  // start from the process's own.
  void TearDown() override { terminalstate::uninstall(); }
};

TEST_F(TerminalStateTest, SignalsBecomeBitsAndWakeThePipe) {
  struct row {
    int sig;
    unsigned bit;
  } rows[] = {{SIGINT, terminalstate::gotint},     {SIGTERM, terminalstate::gotterm},
              {SIGHUP, terminalstate::gothup},     {SIGQUIT, terminalstate::gotquit},
              {SIGWINCH, terminalstate::gotwinch}, {SIGTSTP, terminalstate::gottstp},
              {SIGCONT, terminalstate::gotcont}};
  for (const row& r : rows) {
    // A bit left from the row before would spoil the comparison below, so the test stops here
    // instead of going on.
    ASSERT_FALSE(terminalstate::anypending()) << "signal " << r.sig;
    raise(r.sig);
    EXPECT_TRUE(terminalstate::anypending()) << "signal " << r.sig;
    EXPECT_TRUE(readable(terminalstate::wakefd())) << "signal " << r.sig;
    EXPECT_EQ(terminalstate::takesignals(), r.bit) << "signal " << r.sig;
    EXPECT_FALSE(readable(terminalstate::wakefd())) << "signal " << r.sig << ": pipe not emptied";
    // The way back from a bit to its signal number, checked with one bit at a time.
    EXPECT_EQ(terminalstate::signalof(r.bit), r.sig);
  }
}

// Signals of one kind merge until taken, and the second take returns 0 because the first cleared
// everything.
TEST_F(TerminalStateTest, SignalsGatherUntilTaken) {
  raise(SIGWINCH);
  raise(SIGWINCH);
  raise(SIGTERM);
  EXPECT_EQ(terminalstate::takesignals(), terminalstate::gotwinch | terminalstate::gotterm);
  EXPECT_EQ(terminalstate::takesignals(), 0u);
}

TEST_F(TerminalStateTest, BrokenPipeIsIgnored) {
  EXPECT_EQ(dispositionof(SIGPIPE), SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With its only reader gone, a write to the pipe raises SIGPIPE, whose default action would end
  // the test program.
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);  // EPIPE, and the test lives on
  close(fds[1]);
}

TEST(TerminalStateInstallTest, UninstallGivesBackWhatWasThere) {
  // Read before install(), as these are the values that uninstall() must bring back.
  const auto intbefore = dispositionof(SIGINT);
  const auto pipebefore = dispositionof(SIGPIPE);
  std::string failure;
  ASSERT_TRUE(terminalstate::install(failure)) << failure;
  EXPECT_TRUE(terminalstate::installed());
  EXPECT_NE(dispositionof(SIGINT), intbefore);
  terminalstate::uninstall();
  terminalstate::uninstall();  // idempotent
  EXPECT_FALSE(terminalstate::installed());
  EXPECT_EQ(dispositionof(SIGINT), intbefore);
  EXPECT_EQ(dispositionof(SIGPIPE), pipebefore);
}

TEST(TerminalStateInstallTest, IgnoredAtStartStaysIgnored) {
  const auto hupbefore = dispositionof(SIGHUP);
  const auto winchbefore = dispositionof(SIGWINCH);
  signal(SIGHUP, SIG_IGN);
  signal(SIGWINCH, SIG_IGN);
  std::string failure;
  ASSERT_TRUE(terminalstate::install(failure)) << failure;
  EXPECT_EQ(dispositionof(SIGHUP), SIG_IGN);
  // The size of the terminal always matters.
  EXPECT_NE(dispositionof(SIGWINCH), SIG_IGN);
  // The kernel discards an ignored signal, so no handler runs and no bit appears.
  raise(SIGHUP);
  EXPECT_EQ(terminalstate::takesignals(), 0u);
  terminalstate::uninstall();
  EXPECT_EQ(dispositionof(SIGWINCH), SIG_IGN);
  // uninstall() only goes back to the SIG_IGN set above, so the handlers from before the test are
  // put back here.
  signal(SIGHUP, hupbefore);
  signal(SIGWINCH, winchbefore);
}

TEST(TerminalStateEmergencyTest, WritesTheResetOnceWhileArmed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  termios modes{};
  // A pipe is no terminal: the modes cannot be set, the bytes still go.
  terminalstate::arm(fds[1], fds[1], modes, "\x1b[?1049l\x1b[?25h");
  terminalstate::emergencyrestore();
  char got[64] = {};
  // The first sequence has 8 bytes and the second 6, each Esc counting as one, hence 14.
  ASSERT_EQ(read(fds[0], got, sizeof got), 14);
  EXPECT_EQ(std::string(got), "\x1b[?1049l\x1b[?25h");
  // One restore uses up the arming, so this call must write nothing until arm() is called again.
  terminalstate::emergencyrestore();
  EXPECT_FALSE(readable(fds[0])) << "a second restore wrote again";

  terminalstate::arm(fds[1], fds[1], modes, "again");
  terminalstate::disarm();
  terminalstate::emergencyrestore();
  EXPECT_FALSE(readable(fds[0])) << "a disarmed restore wrote";
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalStateEmergencyTest, LongResetIsCutNotOverrun) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string huge(4000, 'x');
  // A Linux pipe normally has room for all 4000 bytes, so the write need not wait for the read
  // below.
  terminalstate::arm(fds[1], fds[1], termios{}, huge);
  terminalstate::emergencyrestore();
  // Larger than the whole string, so a count below 4000 comes from the cut and not from this
  // buffer.
  char got[8192];
  const ssize_t n = read(fds[0], got, sizeof got);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 4000);
  close(fds[0]);
  close(fds[1]);
}

// The reset goes where the screen is drawn, the modes to where keys are
// read: standard input may be open for reading only.
TEST(TerminalStateEmergencyTest, WritesToTheOutputNotTheInput) {
  int out[2];
  int in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  // The output descriptor comes first and the input second; in[0] is the read end of its pipe,
  // like a standard input open for reading only.
  terminalstate::arm(out[1], in[0], termios{}, "reset");
  terminalstate::emergencyrestore();
  char got[16] = {};
  EXPECT_EQ(read(out[0], got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "reset");
  EXPECT_FALSE(readable(in[0]));
  for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
}

// Deeper until the stack runs out; the bound only keeps the compiler from
// calling it endless.
int deeper(int n) {
  // Being volatile, the array keeps its 512 bytes in each call's frame, so the stack fills
  // quickly.
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  if (n == std::numeric_limits<int>::max()) return frame[0];
  // Adding frame[0] after the call returns keeps this from being a tail call, which could become a
  // loop that uses no more stack.
  return deeper(n + 1) + frame[0];
}

// A stack overflow leaves no stack for the handler but its own.
TEST(TerminalStateEmergencyTest, AStackOverflowStillRestores) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string failure;
    // Status 3 marks a failed install, so that the parent can tell it from the overflow. _exit()
    // skips the exit handlers and stdio buffers the child inherited from the test program.
    if (!terminalstate::install(failure)) _exit(3);
    terminalstate::arm(fds[1], fds[1], termios{}, "restored");
    _exit(deeper(0));
  }
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the pipe.
  close(fds[1]);
  char got[16] = {};
  ssize_t n = 0;
  // Gathers the pieces until the child's end closes; the byte kept free leaves a zero to end the
  // string.
  for (ssize_t r; (r = read(fds[0], got + n, sizeof got - 1 - static_cast<std::size_t>(n))) > 0;)
    n += r;
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(std::string(got), "restored");
}

}  // namespace
}  // namespace quintaro
