// F5 in the form: the result field plotted against the input typed into
// last, in a window over the form that the arrows move and Esc closes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

constexpr milliseconds patience{10000};

launch loanrun() {
  launch how;
  how.program = QUINTARO_BINARY;
  how.workdir = e2eformsdir;
  how.args = {"plainloan.fmt"};
  how.env = terminalenv();
  return how;
}

// The lowest and highest labels of the x axis.
std::pair<double, double> xlabels(const ptysession& t) {
  for (int r = 0; r < t.rows(); ++r) {
    std::string line = t.rowtext(r);
    // The row under the axis' corner.
    if (r == 0 || t.rowtext(r - 1).find("\u2514") == std::string::npos) continue;
    // The frame's sides are no labels.
    for (std::size_t at; (at = line.find("\u2502")) != std::string::npos;) line.replace(at, 3, " ");
    std::istringstream in(line);
    std::vector<double> labels;
    for (std::string word; in >> word;)
      if (word.find_first_not_of("-0123456789.") == std::string::npos)
        labels.push_back(std::stod(word));
    if (labels.empty()) return {};
    return {labels.front(), labels.back()};
  }
  return {};
}

constexpr const char* f5 = "\x1b[15~";
constexpr const char* ctrlleft = "\x1b[1;5D";
constexpr const char* ctrlright = "\x1b[1;5C";

TEST(plotkey, PlotsAResultAgainstTheInputTypedLastAndEscClosesIt) {
  ptysession t(loanrun());
  ASSERT_TRUE(t.waitfortext("Monthly payment", patience)) << t.dump();
  // Principal, rate and years typed; then Months and Payment by Tab.
  t.send("200000\t5\t30\t\t");
  ASSERT_TRUE(t.waitfortext("1073.64", patience)) << t.dump();
  t.send(f5);
  // Years 30 +-50 %: 15 to 45, the payment falling as the years grow.
  ASSERT_TRUE(t.waitfortext("\u2588 Payment", patience)) << t.dump();
  EXPECT_FALSE(t.contains("Monthly payment")) << t.dump();
  const auto range = [&] { return xlabels(t); };
  EXPECT_TRUE(t.waituntil([&] { return range() == std::pair{15.0, 45.0}; }, patience)) << t.dump();
  // The dots: half blocks only, no braille, which code page 437 lacks.
  const std::string screen = t.screentext();
  EXPECT_NE(screen.find("\xe2\x96\x80"), std::string::npos);
  EXPECT_EQ(screen.find("\xe2\xa0"), std::string::npos);

  // Ctrl-Left widens the range to 0 to 60; Ctrl-Right narrows it back.
  t.send(ctrlleft);
  EXPECT_TRUE(t.waituntil([&] { return range().first == 0.0; }, patience)) << t.dump();
  t.send(ctrlright);
  EXPECT_TRUE(t.waituntil([&] { return range() == std::pair{15.0, 45.0}; }, patience)) << t.dump();
  // The right arrow moves it a quarter on: 22.5 to 52.5.
  t.send("\x1b[C");
  EXPECT_TRUE(t.waituntil([&] { return range().first == 25.0; }, patience)) << t.dump();

  // Esc closes it: the form whole again, every input as it was typed.
  t.send("\x1b");
  ASSERT_TRUE(t.waitfortext("Monthly payment", patience)) << t.dump();
  EXPECT_TRUE(
      t.waituntil([&] { return t.contains("1073.64") && t.contains("386510.4"); }, patience))
      << t.dump();
  EXPECT_FALSE(t.contains("\u2588 Payment")) << t.dump();
  EXPECT_TRUE(t.contains("200000"));
  // Esc again ends the program as ever.
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0);
}

TEST(plotkey, OnAnInputFieldSaysWhatItPlots) {
  ptysession t(loanrun());
  ASSERT_TRUE(t.waitfortext("Monthly payment", patience)) << t.dump();
  t.send(f5);
  EXPECT_TRUE(t.waitfortext("F5 plots a result", patience)) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

}  // namespace
}  // namespace quintaro::e2e
