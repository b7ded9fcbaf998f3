/*
 * Raises real signals in the test process and checks what becomes of them: bits to collect, a
 * readable wake descriptor and, for signals that end the program, a readable stop descriptor too.
 * Handlers and pending bits belong to the whole process, so a test installs before it raises and
 * uninstalls at its end, through the fixture or by hand. A signal raised this way is handled
 * before raise() returns, so the checks follow without waiting.
 */
#include "term/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quintaro {
namespace {

// The zero timeout makes poll() answer at once, so false means that nothing is there now.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// With a null new action sigaction() only reports the current one and changes nothing.
void (*dispositionof(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(signals::install(failure)) << failure;
  }
  // GoogleTest calls this even when SetUp() failed its assertion, so it may run without a finished
  // install.
  void TearDown() override { signals::uninstall(); }
};

TEST_F(SignalsTest, SignalsBecomeBitsAndWakeThePipe) {
  struct row {
    int sig;
    unsigned bit;
    bool stops;  // a wait for the terminal gives up
  } rows[] = {{SIGWINCH, signals::gotwinch, false},
              {SIGTSTP, signals::gottstp, false},
              {SIGCONT, signals::gotcont, false},
              {SIGINT, signals::gotint, true}};  // last: the stop pipe stays readable
  for (const row& r : rows) {
    ASSERT_FALSE(signals::anypending()) << "signal " << r.sig;
    raise(r.sig);
    EXPECT_TRUE(signals::anypending()) << "signal " << r.sig;
    EXPECT_TRUE(readable(signals::wakefd())) << "signal " << r.sig;
    // Taking must both clear the bits and empty the pipe, or the next row would start with
    // something pending.
    EXPECT_EQ(signals::takesignals(), r.bit) << "signal " << r.sig;
    EXPECT_FALSE(readable(signals::wakefd())) << "signal " << r.sig << ": pipe not emptied";
    EXPECT_EQ(readable(signals::stopfd()), r.stops) << "signal " << r.sig;
  }
}

// Every signal whose default action ends the process without a core is an
// event that ends the program with its own number; the first one counts.
TEST(SignalsEndTest, EverySignalThatEndsTheProcessIsCaught) {
  std::vector<int> enders = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                             SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) enders.push_back(sig);
  for (const int sig : enders) {
    // A fresh install for each signal, since the number of the first ending signal is kept until
    // then.
    std::string failure;
    ASSERT_TRUE(signals::install(failure)) << failure;
    raise(sig);
    // The later SIGTERM must not replace the number already noted: after SIGHUP, endsignal() still
    // gives SIGHUP.
    raise(SIGTERM);
    EXPECT_TRUE(readable(signals::stopfd())) << "signal " << sig;
    EXPECT_EQ(signals::takesignals(), signals::gotend) << "signal " << sig;
    EXPECT_EQ(signals::endsignal(), sig);
    signals::uninstall();
  }
}

// Bits do not count: two SIGWINCH leave one bit, and a different signal adds its own beside it.
TEST_F(SignalsTest, SignalsGatherUntilTaken) {
  raise(SIGWINCH);
  raise(SIGWINCH);
  raise(SIGTERM);
  EXPECT_EQ(signals::takesignals(), signals::gotwinch | signals::gotend);
  EXPECT_EQ(signals::takesignals(), 0u);
}

TEST_F(SignalsTest, BrokenPipeIsIgnored) {
  EXPECT_EQ(dispositionof(SIGPIPE), SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);  // EPIPE, and the test lives on
  close(fds[1]);
}

TEST(SignalsInstallTest, UninstallGivesBackWhatWasThere) {
  const auto intbefore = dispositionof(SIGINT);
  const auto pipebefore = dispositionof(SIGPIPE);
  std::string failure;
  ASSERT_TRUE(signals::install(failure)) << failure;
  EXPECT_TRUE(signals::installed());
  EXPECT_NE(dispositionof(SIGINT), intbefore);
  signals::uninstall();
  signals::uninstall();  // idempotent
  EXPECT_FALSE(signals::installed());
  EXPECT_EQ(dispositionof(SIGINT), intbefore);
  EXPECT_EQ(dispositionof(SIGPIPE), pipebefore);
}

TEST(SignalsInstallTest, IgnoredAtStartStaysIgnored) {
  const auto hupbefore = dispositionof(SIGHUP);
  const auto winchbefore = dispositionof(SIGWINCH);
  // Must come before install(), which is expected to leave an ignored SIGHUP alone.
  signal(SIGHUP, SIG_IGN);
  signal(SIGWINCH, SIG_IGN);
  std::string failure;
  ASSERT_TRUE(signals::install(failure)) << failure;
  EXPECT_EQ(dispositionof(SIGHUP), SIG_IGN);
  EXPECT_TRUE(signals::ignoredatstart(SIGHUP));
  EXPECT_FALSE(signals::ignoredatstart(SIGTSTP));
  // The size of the terminal always matters.
  EXPECT_NE(dispositionof(SIGWINCH), SIG_IGN);
  raise(SIGHUP);
  EXPECT_EQ(signals::takesignals(), 0u);
  signals::uninstall();
  // Uninstalling gives back the SIG_IGN set above; the two calls below then restore what the test
  // itself found.
  EXPECT_EQ(dispositionof(SIGWINCH), SIG_IGN);
  signal(SIGHUP, hupbefore);
  signal(SIGWINCH, winchbefore);
}

}  // namespace
}  // namespace quintaro
