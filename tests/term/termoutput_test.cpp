/*
 * Runs termoutput against non-blocking pipes in place of a terminal, to check when it may draw
 * only the differences. An update reaches the first pipe, the next one fails because its reader is
 * closed, and a third goes to a new pipe, where the whole frame must appear.
 */
#include "term/termoutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace quintaro {
namespace {

termcaps plainterminal() {
  termcaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b[m";
  caps.cnorm = "\x1b[?25h";
  caps.lines = 25;
  caps.cols = 80;
  return caps;
}

// Reads until read() stops giving bytes. The pipe has to be non-blocking: its write end is still
// open, so a blocking read would wait for ever once it is empty.
std::string drain(int fd) {
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// A frame counts as shown only once written: after a failed write the next
// update draws every cell again.
TEST(TermOutputTest, AFailedWriteMakesTheNextUpdateDrawEverything) {
  struct sigaction ignore {};
  struct sigaction was {};
  // Writing to a pipe without a reader raises SIGPIPE, which would end the test program before
  // write() could return EPIPE.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &was);
  termoutput out;
  out.setup(plainterminal());
  out.resize({25, 80});
  int first[2];
  ASSERT_EQ(pipe2(first, O_NONBLOCK), 0);
  out.writeto(first[1], -1);
  screen s;
  s.at(3, 4) = cell{'A', 0x07};
  out.present(s, {0, 0}, cursorshape::block);
  EXPECT_NE(drain(first[0]).find("\x1b[2J"), std::string::npos) << "the first update clears";
  EXPECT_FALSE(out.invalid());

  s.at(3, 5) = cell{'B', 0x07};
  close(first[0]);  // the terminal is gone: EPIPE
  out.present(s, {0, 0}, cursorshape::block);
  EXPECT_TRUE(out.invalid()) << "a frame that was not written counted as shown";
  close(first[1]);

  int second[2];
  ASSERT_EQ(pipe2(second, O_NONBLOCK), 0);
  out.writeto(second[1], -1);
  out.present(s, {0, 0}, cursorshape::block);
  const std::string again = drain(second[0]);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << "not drawn again whole";
  // 'A' has not changed since the first frame, so finding it here shows a full redraw.
  EXPECT_NE(again.find('A'), std::string::npos);
  EXPECT_NE(again.find('B'), std::string::npos);
  close(second[0]);
  close(second[1]);
  sigaction(SIGPIPE, &was, nullptr);
}

}  // namespace
}  // namespace quintaro
