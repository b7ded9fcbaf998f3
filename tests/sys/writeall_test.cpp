/*
 * Drives writeall into pipes that fill up or have lost their reader, and checks the outcome it
 * reports: all written, stopped by a byte on a second descriptor, out of time, or failed with
 * errno set. The fixture supplies a small non-blocking pipe and ignores SIGPIPE; one test instead
 * uses a blocking pipe and a timer signal.
 */
#include "sys/writeall.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace quintaro {
namespace {

using namespace std::chrono_literals;

class WriteAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    // As small as a pipe gets: a few writes fill it.
    fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    struct sigaction ignore {};
    // By default SIGPIPE would kill the test process when the reader is gone; ignored, it lets
    // write return EPIPE. TearDown puts the old action back.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &was_);
  }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
    sigaction(SIGPIPE, &was_, nullptr);
  }
  int reader() const { return fds_[0]; }
  int writer() const { return fds_[1]; }
  void closereader() {
    close(fds_[0]);
    // Marks the end as closed, so TearDown does not close the same number again.
    fds_[0] = -1;
  }
  std::string readall(std::size_t want) const {
    std::string got;
    char buf[65536];
    // Only the count ends this loop: an empty pipe and end of file both sleep and retry, so at
    // least this many bytes must be on their way.
    while (got.size() < want) {
      const ssize_t n = read(fds_[0], buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else
        std::this_thread::sleep_for(1ms);
    }
    return got;
  }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction was_ {};
};

// A descriptor that takes nothing for a while (EAGAIN): the bytes wait for
// it, none is lost.
TEST_F(WriteAllTest, WaitsForAReaderThatFallsBehind) {
  const std::string bytes(200000, 'x');
  std::string got;
  std::thread late([&] {
    std::this_thread::sleep_for(50ms);
    got = readall(bytes.size());
  });
  EXPECT_EQ(writeall(writer(), bytes), written::all);
  late.join();
  EXPECT_EQ(got, bytes);
}

TEST_F(WriteAllTest, GivesUpWhenStoppedOrOutOfTime) {
  const std::string bytes(200000, 'x');
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  // The byte is there before the call, so the stop descriptor is readable from the start.
  ASSERT_EQ(write(stop[1], "", 1), 1);
  EXPECT_EQ(writeall(writer(), bytes, stop[0]), written::stopped);
  close(stop[0]);
  close(stop[1]);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(writeall(writer(), bytes, -1, 100), written::timedout);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, 2s);
}

// A signal handler gets no argument of ours, so the descriptor reaches it through this global.
int stopwriter = -1;
void stophere(int) {
  [[maybe_unused]] const ssize_t n = write(stopwriter, "", 1);
}

// A blocking descriptor that takes nothing blocks the write itself; a
// signal whose handler is not restarted brings it back, and it gives up.
TEST(WriteAllBlockingTest, ASignalEndsAWriteBlockedInTheKernel) {
  int fds[2];
  int stop[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(pipe(stop), 0);
  stopwriter = stop[1];
  struct sigaction on {};
  struct sigaction was {};
  sigemptyset(&on.sa_mask);
  on.sa_handler = stophere;
  sigaction(SIGALRM, &on, &was);
  itimerval once{};
  // 50 ms, once: the interval stays zero, so the timer does not repeat.
  once.it_value.tv_usec = 50000;
  setitimer(ITIMER_REAL, &once, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(writeall(fds[1], std::string(1 << 20, 'x'), stop[0]), written::stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  sigaction(SIGALRM, &was, nullptr);
  for (int fd : {fds[0], fds[1], stop[0], stop[1]}) close(fd);
}

TEST_F(WriteAllTest, AReaderThatHasGoneIsAnError) {
  closereader();
  // Cleared first, so that EPIPE below cannot be a leftover.
  errno = 0;
  EXPECT_EQ(writeall(writer(), "text"), written::failed);
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
}  // namespace quintaro
