/*
 * Feeds raw terminal bytes to a terminput through a pipe put in place of standard input, and
 * compares the key codes it queues. Each test sends bytes, calls read to decode them, then empties
 * the queue with taken, so a later check sees new keys alone. Time is passed to expire as an
 * argument, so the Esc deadline is tested without sleeping.
 */
#include "console/term/terminput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace quintaro {
namespace {

// Standard input on a pipe the test writes to, for the life of the object.
class pipedinput {
 public:
  // Keeps a duplicate of the real standard input, which the destructor puts back.
  pipedinput() : saved_(dup(STDIN_FILENO)) {
    int fds[2];
    if (pipe(fds) != 0) return;
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    writer_ = fds[1];
  }
  ~pipedinput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    if (writer_ >= 0) close(writer_);
  }
  pipedinput(const pipedinput&) = delete;
  pipedinput& operator=(const pipedinput&) = delete;

  void send(std::string_view bytes) const {
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void hangup() {
    // A pipe reports its end once no write end is open, and this is the one the object holds.
    close(writer_);
    writer_ = -1;
  }

 private:
  int saved_;
  int writer_ = -1;
};

std::vector<int> taken(std::deque<std::uint8_t>& keys) {
  std::vector<int> out(keys.begin(), keys.end());
  keys.clear();
  return out;
}

class TermInputTest : public ::testing::Test {
 protected:
  void SetUp() override { input.setup(true); }
  // Declared before input, so it is built first and destroyed last.
  pipedinput pipe;
  terminput input;
  std::deque<std::uint8_t> keys;
};

TEST_F(TermInputTest, LoneEscWaitsForItsDeadline) {
  pipe.send("\x1b");
  ASSERT_TRUE(input.read(keys));
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(input.deadline().has_value());
  const auto due = *input.deadline();
  input.expire(keys, due - std::chrono::milliseconds(1));
  EXPECT_TRUE(keys.empty()) << "the Esc went out before its deadline";
  input.expire(keys, due);
  EXPECT_EQ(taken(keys), std::vector<int>{27});
  EXPECT_FALSE(input.deadline().has_value());
}

TEST_F(TermInputTest, ClicksAreTakenOnlyWhileTheScreenIsShown) {
  // SGR report of a press at column 5, row 3 (from 1).
  pipe.send("\x1b[<0;5;3M");
  ASSERT_TRUE(input.read(keys));
  // The report counts from 1 and the queue from 0: row 3, column 5 arrive as 2, 4.
  EXPECT_EQ(taken(keys), (std::vector<int>{0, clickcode, 2, 4}));
  input.takeclicks(false);
  // The 7 after the report shows that the whole report is swallowed and typing resumes right
  // behind it.
  pipe.send("\x1b[<0;5;3M7");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{'7'}) << "a click acted on a hidden screen";
}

TEST_F(TermInputTest, DiscardForgetsAHeldEsc) {
  pipe.send("\x1b");
  ASSERT_TRUE(input.read(keys));
  input.discard();
  EXPECT_FALSE(input.deadline().has_value());
  pipe.send("x");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{'x'});
}

TEST_F(TermInputTest, TheEndOfTheTerminalIsReported) {
  pipe.hangup();
  EXPECT_FALSE(input.read(keys));
}

}  // namespace
}  // namespace quintaro
