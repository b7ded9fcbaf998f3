// The size the program needs is the part of the screen it really uses: the
// shipped form, which ends on row 18, runs in 80x19, also in tmux with its
// status line in an 80x20 terminal; a form that uses row 24 still needs 25
// rows, and the notice names both sizes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

TEST(fit, TheShippedFormRunsIn80x19) {
  scratchdir dir;
  launch how = calculator(dir);
  how.rows = 19;
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  EXPECT_FALSE(t.contains("this form needs")) << t.dump();
  EXPECT_EQ(t.cellat(18, 0).ch(), U'└') << t.dump();
  EXPECT_EQ(t.cellat(18, 79).ch(), U'┘') << t.dump();
  t.send("6\t4");
  EXPECT_TRUE(t.waituntil([&] { return resultmismatches(t).empty(); }, patience))
      << resultmismatches(t) << t.dump();
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0);
  expectrestored(t, "80x19");
}

TEST(fit, AFormThatUsesRow24StillNeeds25Rows) {
  scratchdir dir;
  // The window's frame ends on row 24.
  dir.writeform(
      "windowsize(22,77)\n"
      "field(\"FirstNo\",real,0,14,23)\n"
      "txtfield(22,1,9,\"last line\")\n");
  launch how = calculator(dir);
  how.rows = 24;
  ptysession t(how);
  ASSERT_TRUE(t.waitfortext("The terminal is 80x24; this form needs 80x25", patience)) << t.dump();
  t.resize(25, 80);
  ASSERT_TRUE(t.waituntil([&] { return t.contains("last line") && t.cellat(24, 79).ch() == U'┘'; },
                          patience))
      << t.dump();
  EXPECT_FALSE(t.contains("this form needs")) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// tmux takes a row of its window for its status line: 80x20 leaves the
// program 80x19.
TEST(fit, TheShippedFormRunsInTmuxWithItsStatusLine) {
  const char* tmux = "/usr/bin/tmux";
  if (access(tmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  scratchdir dir;
  launch how = calculator(dir);
  how.program = tmux;
  how.rows = 20;
  // A server of its own, with no configuration but its defaults, that ends
  // with its client even when the test gives up early.
  how.args = {"-L",
              "quintaro-e2e-" + std::to_string(getpid()),
              "-f",
              "/dev/null",
              "new-session",
              "-c",
              dir.path().string(),
              QUINTARO_BINARY,
              ";",
              "set-option",
              "exit-unattached",
              "on"};
  how.env.push_back("TMUX_TMPDIR=" + dir.path().string());
  ptysession t(how);
  ASSERT_TRUE(t.waituntil(
      [&] { return t.contains("F1 every key") && t.cellat(18, 79).ch() == U'┘'; }, patience))
      << t.dump();
  EXPECT_FALSE(t.contains("this form needs")) << t.dump();
  t.send("6\t4");
  EXPECT_TRUE(t.waituntil([&] { return resultmismatches(t).empty(); }, patience))
      << resultmismatches(t) << t.dump();
  t.send("\x1b");
  EXPECT_TRUE(t.waitexit(patience)) << "tmux did not end with the program\n" << t.dump();
}

// A narrow form's error stop in a terminal of the form's own size: the
// message wrapped on the window's bottom rows, one band, and Space ends it.
TEST(fit, ANarrowFormsErrorStopShowsInATerminalOfItsSize) {
  scratchdir dir;
  dir.writeform(
      "windowsize(4,20)\n"
      "field(\"FirstNo\",real,0,0,20)\n"
      "field(\"SecondNo\",real,1,0,20)\n"
      "field(\"Mult\",real,2,0,20)\n");
  launch how = calculator(dir);
  how.rows = 7;
  how.cols = 23;
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, {1, 1}); }, patience)) << t.dump();
  t.send("1e200\t1e200");
  ASSERT_TRUE(t.waituntil([&] { return t.contains("Press the SPACE bar"); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  EXPECT_FALSE(t.contains("this form needs")) << t.dump();
  EXPECT_EQ(t.rowtext(5), "1023 Arithmetic result") << t.dump();
  EXPECT_EQ(t.rowtext(6), "out of range") << t.dump();
  EXPECT_EQ(t.find("Press the SPACE bar"), (position{3, 0})) << "below the cursor's row";
  for (const position p : {position{5, 4}, position{5, 22}, position{6, 20}, position{3, 21}}) {
    const cell c = t.cellat(p.row, p.col);
    EXPECT_EQ(c.bg, colour::ofindex(0)) << "one band, blanks too: " << p.row << ',' << p.col;
  }
  EXPECT_EQ(t.cellat(4, 10).bg, colour{}) << "the rest in the terminal's own colours";
  t.send(" ");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 1);
  expectrestored(t, "23x7");
}

}  // namespace
}  // namespace quintaro::e2e
