#include "term/cursorshapes.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

using std::chrono::milliseconds;

termcaps asking() {
  termcaps caps;
  caps.decscusr = true;
  caps.cnorm = "\x1b[?25h";
  caps.blockcursor = "\x1b[1 q";
  caps.linecursor = "\x1b[3 q";
  return caps;
}

// Answered in time: thin shapes in the terminal's blinking, and exactly its
// style at the end; the answer is owed until then, never after.
TEST(CursorShapes, AnAnswerInTimeGivesTheShapesAndExactlyItsStyleBack) {
  struct row {
    int style;
    const char *block, *line;
  } rows[] = {{0, "\x1b[3 q", "\x1b[5 q"},
              {1, "\x1b[3 q", "\x1b[5 q"},
              {2, "\x1b[4 q", "\x1b[6 q"},
              {6, "\x1b[4 q", "\x1b[6 q"}};
  for (const row& r : rows) {
    cursorshapes s;
    s.setup(asking());
    ASSERT_EQ(s.ask(), "\x1bP$q q\x1b\\");
    const auto now = cursorshapes::clock::now();
    EXPECT_TRUE(s.owed(now));
    EXPECT_FALSE(s.learn(std::nullopt, now)) << "nothing yet";
    const auto got = s.learn(r.style, now);
    ASSERT_TRUE(got) << r.style;
    EXPECT_EQ(got->block, r.block);
    EXPECT_EQ(got->line, r.line);
    EXPECT_EQ(got->off, "\x1b[?25h\x1b[" + std::to_string(r.style) + " q");
    EXPECT_FALSE(s.owed(now));
    EXPECT_FALSE(s.deadline());
  }
}

// No answer by the deadline: nothing learnt for the run, a late answer
// taken and ignored; the way out waits at most 100 ms after the last key.
TEST(CursorShapes, NoAnswerInTimeChangesNothingForTheRun) {
  cursorshapes s;
  s.setup(asking());
  EXPECT_EQ(s.offunanswered(), "\x1b[?25h");
  s.ask();
  const auto asked = cursorshapes::clock::now();
  const auto key = asked + milliseconds(50);
  const auto till = s.owedtill(key, key);
  ASSERT_TRUE(till);
  EXPECT_EQ(*till, key + cursorshapes::owedatexit);
  EXPECT_FALSE(s.owedtill(key, key + milliseconds(150))) << "100 ms after the key are past";
  const auto late = *s.deadline() + milliseconds(1);
  EXPECT_FALSE(s.owed(late));
  EXPECT_FALSE(s.learn(std::nullopt, late));
  EXPECT_FALSE(s.learn(2, late)) << "an answer after the deadline changes nothing";
  EXPECT_FALSE(s.owedtill(late, late));
}

TEST(CursorShapes, ATerminalThatCannotBeAskedIsNotAsked) {
  cursorshapes s;
  termcaps caps = asking();
  caps.decscusr = false;
  s.setup(caps);
  EXPECT_EQ(s.ask(), "");
  EXPECT_FALSE(s.owed(cursorshapes::clock::now()));
  EXPECT_FALSE(s.learn(4, cursorshapes::clock::now()));
}

}  // namespace
}  // namespace quintaro
