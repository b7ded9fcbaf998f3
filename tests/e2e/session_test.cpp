// The shipped calculator through the real program in a pseudo-terminal: a
// whole session from the keyboard, and a terminal that shrinks and grows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

TEST(calcsession, SixTabFourShowsEveryResultAndTheMemoryWorks) {
  scratchdir dir;
  ptysession t(calculator(dir));
  calcsession(t, keysof("xterm-256color"), "xterm-256color");
}

bool inclock(int row, int col) {
  for (const char* name : {"date", "time"}) {
    const formfield& f = calcfield(name);
    if (row == f.cell().row && col >= f.cell().col && col < f.cell().col + f.length) return true;
  }
  return false;
}

// The clock may tick between two looks at the screen; every other cell
// must be the same, in the same colours.
std::string screendiff(const ptysession& a, const std::vector<std::vector<cell>>& before) {
  std::string out;
  for (int r = 0; r < a.rows(); ++r) {
    for (int c = 0; c < a.cols(); ++c) {
      if (inclock(r, c)) continue;
      cell now = a.cellat(r, c);
      const cell& was = before[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (now.chars != was.chars || now.fg != was.fg || now.bg != was.bg) {
        out += "cell " + std::to_string(r) + ',' + std::to_string(c) + " differs\n";
      }
    }
  }
  return out;
}

std::vector<std::vector<cell>> snapshot(const ptysession& t) {
  std::vector<std::vector<cell>> cells(static_cast<std::size_t>(t.rows()));
  for (int r = 0; r < t.rows(); ++r)
    for (int c = 0; c < t.cols(); ++c) cells[static_cast<std::size_t>(r)].push_back(t.cellat(r, c));
  return cells;
}

constexpr const char* sizenotice = "this form needs 80x19";

// X = 6 and Y = 4 with every result shown: the screen and the cursor then.
void settle6and4(ptysession& t, std::vector<std::vector<cell>>& screen, cursorstate& cursor) {
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("6\t4");
  ASSERT_TRUE(t.waituntil([&] { return resultmismatches(t).empty(); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  screen = snapshot(t);
  cursor = t.cursor();
}

TEST(calcresize, TooSmallATerminalShowsANoticeAndGrowingBackRepaintsAll) {
  scratchdir dir;
  ptysession t(calculator(dir));
  std::vector<std::vector<cell>> before;
  cursorstate cursorbefore;
  ASSERT_NO_FATAL_FAILURE(settle6and4(t, before, cursorbefore));

  t.resize(20, 60);
  ASSERT_TRUE(t.waitfortext(sizenotice, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  EXPECT_FALSE(t.contains("Operand")) << "no broken picture of the form\n" << t.dump();
  EXPECT_EQ(t.find("The terminal is 60x20; this form needs 80x19"), (position{9, (60 - 44) / 2}))
      << "centred\n"
      << t.dump();
  EXPECT_FALSE(t.cursor().visible) << t.dump();

  t.resize(19, 80);
  ASSERT_TRUE(t.waituntil(
      [&] { return screendiff(t, before).empty() && t.cursor() == cursorbefore; }, patience))
      << screendiff(t, before) << t.dump();

  EXPECT_EQ(t.bells(), 0);
}

// While the notice hides the form, a key that would change or move it is
// refused with the bell; afterwards the form is as it was.
TEST(calcresize, KeysWhileTheNoticeShowsAreRefusedWithTheBell) {
  scratchdir dir;
  ptysession t(calculator(dir));
  std::vector<std::vector<cell>> before;
  cursorstate cursorbefore;
  ASSERT_NO_FATAL_FAILURE(settle6and4(t, before, cursorbefore));

  t.resize(20, 60);
  ASSERT_TRUE(t.waitfortext(sizenotice, patience)) << t.dump();
  t.send("5\t3");
  ASSERT_TRUE(t.waituntil([&] { return t.bells() > 0; }, patience)) << t.dump();
  t.send("\x1b[A");
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  EXPECT_TRUE(t.contains(sizenotice)) << t.dump();
  t.resize(19, 80);
  ASSERT_TRUE(t.waituntil(
      [&] { return screendiff(t, before).empty() && t.cursor() == cursorbefore; }, patience))
      << "a key acted on the hidden form\n"
      << screendiff(t, before) << t.dump();
}

TEST(calcresize, EscEndsWhileTheNoticeShows) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.resize(20, 60);
  ASSERT_TRUE(t.waitfortext(sizenotice, patience)) << t.dump();
  t.send("\x1b");
  auto st = t.waitexit(escbound);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(t.errors(), "");
  expectrestored(t, "Esc at 60x20");
}

}  // namespace
}  // namespace quintaro::e2e
