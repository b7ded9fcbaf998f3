#include "term/emergencyrestore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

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

// Long mode strings in a terminal's entry: the reset goes whole.
TEST(EmergencyRestoreTest, ALongResetGoesWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string huge(4000, 'x');
  huge += "end";
  ASSERT_TRUE(emergency::arm(fds[1], fds[1], termios{}, "short"));
  ASSERT_TRUE(emergency::arm(fds[1], fds[1], termios{}, huge));
  emergency::restore();
  std::string got(8192, '\0');
  const ssize_t n = read(fds[0], got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, huge);
  close(fds[0]);
  close(fds[1]);
}

// A terminal that takes nothing: the restore waits a bounded time, throws
// away what the terminal holds unread, and writes the reset after all.
TEST(EmergencyRestoreTest, ATerminalThatDoesNotReadGetsTheResetInTime) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const std::string frame(1024, 'f');
  // Full for good: the kernel still moves bytes on for a moment after the
  // first EAGAIN.
  for (int refused = 0; refused < 10;) {
    if (write(slave, frame.data(), frame.size()) > 0) {
      refused = 0;
      continue;
    }
    ASSERT_EQ(errno, EAGAIN);
    ++refused;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(emergency::arm(slave, slave, raw, "\x1b[?1049l"));
  emergency::restore();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  EXPECT_TRUE(got.ends_with("\x1b[?1049l")) << got.size() << " bytes read";
  // What the reading side's own line discipline holds already stays.
  EXPECT_LE(got.size(), 4096 + std::string_view("\x1b[?1049l").size())
      << "what was unread is still there";
  close(slave);
  close(master);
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
