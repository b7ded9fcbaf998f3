#include "term/terminput.h"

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
    close(writer_);
    writer_ = -1;
  }

 private:
  int saved_;
  int writer_ = -1;
};

// The key bytes taken, a click as -1 and its row and column, a paste as
// its text between two -2.
std::vector<int> taken(inputqueue& keys) {
  std::vector<int> out;
  for (const inputitem& i : keys) {
    if (i.isclick()) {
      out.insert(out.end(), {-1, i.click->row, i.click->col});
    } else if (i.ispaste()) {
      out.push_back(-2);
      for (const char c : *i.paste) out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(-2);
    } else {
      out.push_back(i.key);
    }
  }
  keys.clear();
  return out;
}

class TermInputTest : public ::testing::Test {
 protected:
  void SetUp() override { input.setup(true); }
  pipedinput pipe;
  terminput input;
  inputqueue keys;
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

TEST_F(TermInputTest, ClicksAreMappedFromWhereTheScreenStands) {
  // SGR reports count from 1: column 11, row 4 is the terminal's cell 3,10.
  input.screenat(screenpos{1, 3});
  pipe.send("\x1b[<0;11;4M");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), (std::vector<int>{-1, 2, 7}));
  // Left of and above the screen: nothing.
  pipe.send("\x1b[<0;1;1M\x1b[<0;3;4M");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{});
  EXPECT_FALSE(input.takerefused());
}

TEST_F(TermInputTest, WhileTheNoticeStandsOnlyEscIsTaken) {
  input.screenat(std::nullopt);
  // A click, a digit, Tab, Up (an extended key: 0, 72), a letter.
  pipe.send("\x1b[<0;5;3M7\t\x1b[Ax");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{}) << "a key acted on the hidden form";
  EXPECT_TRUE(input.takerefused());
  EXPECT_FALSE(input.takerefused()) << "one refusal told twice";
  pipe.send("\x1b");
  ASSERT_TRUE(input.read(keys));
  ASSERT_TRUE(input.deadline().has_value());
  input.expire(keys, *input.deadline());
  EXPECT_EQ(taken(keys), std::vector<int>{27});
  EXPECT_FALSE(input.takerefused());
  // The screen back: keys act again.
  input.screenat(screenpos{});
  pipe.send("7");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{'7'});
}

TEST_F(TermInputTest, DiscardForgetsAHeldEsc) {
  pipe.send("\x1b");
  ASSERT_TRUE(input.read(keys));
  input.discard();
  // Held still, to drop the rest of a key string it may begin.
  ASSERT_TRUE(input.deadline().has_value());
  input.expire(keys, *input.deadline());
  EXPECT_TRUE(keys.empty()) << "a discarded Esc came out";
  pipe.send("x");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{'x'});
}

// What has arrived when keys are discarded is read, so that a key string cut
// there is dropped whole: its tail, coming after, is not typed.
TEST_F(TermInputTest, DiscardDropsAKeyStringItCuts) {
  pipe.send("1\x1b[");
  input.discard();
  pipe.send("C2");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{'2'});
}

TEST_F(TermInputTest, APasteIsOneItemAmongTheKeys) {
  pipe.send(
      "1\x1b[200~2\n\t\x1b"
      "3\xcf\x80\x1b[201~4\x1b[2;5~");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), (std::vector<int>{'1', -2, '2', '3', 0xE3, -2, '4', 0, 146}));
  EXPECT_FALSE(input.deadline().has_value());
}

TEST_F(TermInputTest, APasteSplitAcrossReadsIsStillOne) {
  for (std::string_view part : {"\x1b[2", "00~5", "\n6\x1b[20", "1~"}) {
    pipe.send(part);
    ASSERT_TRUE(input.read(keys));
  }
  EXPECT_EQ(taken(keys), (std::vector<int>{-2, '5', '6', -2}));
}

TEST_F(TermInputTest, APasteWithoutItsEndEndsAtTheTimeLimit) {
  pipe.send("\x1b[200~42\r");
  ASSERT_TRUE(input.read(keys));
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(input.deadline().has_value());
  const auto due = *input.deadline();
  EXPECT_GE(due - terminput::clock::now(), terminput::pastelimit - std::chrono::milliseconds(100));
  input.expire(keys, due - std::chrono::milliseconds(1));
  EXPECT_TRUE(keys.empty());
  input.expire(keys, due);
  EXPECT_EQ(taken(keys), (std::vector<int>{-2, '4', '2', -2}));
  pipe.send("\r");
  ASSERT_TRUE(input.read(keys));
  EXPECT_EQ(taken(keys), std::vector<int>{13}) << "the keys after it are keys again";
}

TEST_F(TermInputTest, TheEndOfTheTerminalIsReported) {
  pipe.hangup();
  EXPECT_FALSE(input.read(keys));
}

}  // namespace
}  // namespace quintaro
