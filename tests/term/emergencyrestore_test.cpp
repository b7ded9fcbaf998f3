#include "term/emergencyrestore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <limits>
#include <string>

#include "term/signals.h"

namespace quintaro {
namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(EmergencyRestoreTest, WritesTheResetOnceWhileArmed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  termios modes{};
  // A pipe is no terminal: the modes cannot be set, the bytes still go.
  emergency::arm(fds[1], fds[1], modes, "\x1b[?1049l\x1b[?25h");
  emergency::restore();
  char got[64] = {};
  ASSERT_EQ(read(fds[0], got, sizeof got), 14);
  EXPECT_EQ(std::string(got), "\x1b[?1049l\x1b[?25h");
  emergency::restore();
  EXPECT_FALSE(readable(fds[0])) << "a second restore wrote again";

  emergency::arm(fds[1], fds[1], modes, "again");
  emergency::disarm();
  emergency::restore();
  EXPECT_FALSE(readable(fds[0])) << "a disarmed restore wrote";
  close(fds[0]);
  close(fds[1]);
}

TEST(EmergencyRestoreTest, LongResetIsCutNotOverrun) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string huge(4000, 'x');
  emergency::arm(fds[1], fds[1], termios{}, huge);
  emergency::restore();
  char got[8192];
  const ssize_t n = read(fds[0], got, sizeof got);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 4000);
  close(fds[0]);
  close(fds[1]);
}

// The reset goes where the screen is drawn, the modes to where keys are
// read: standard input may be open for reading only.
TEST(EmergencyRestoreTest, WritesToTheOutputNotTheInput) {
  int out[2];
  int in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  emergency::arm(out[1], in[0], termios{}, "reset");
  emergency::restore();
  char got[16] = {};
  EXPECT_EQ(read(out[0], got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "reset");
  EXPECT_FALSE(readable(in[0]));
  for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
}

// Deeper until the stack runs out; the bound only keeps the compiler from
// calling it endless.
int deeper(int n) {
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  if (n == std::numeric_limits<int>::max()) return frame[0];
  return deeper(n + 1) + frame[0];
}

// A stack overflow leaves no stack for the handler but its own.
TEST(EmergencyRestoreTest, AStackOverflowStillRestores) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string failure;
    if (!signals::install(failure)) _exit(3);
    emergency::arm(fds[1], fds[1], termios{}, "restored");
    _exit(deeper(0));
  }
  close(fds[1]);
  char got[16] = {};
  ssize_t n = 0;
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
