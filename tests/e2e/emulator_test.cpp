// The harness's emulator against what a terminal does with REP (CSI n b),
// which terminal libraries send for runs of one character: the line ends
// where the characters say, whatever the pieces the bytes come in.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace quintaro::e2e {
namespace {

constexpr milliseconds patience{5000};

ptysession shell(const std::string& script) {
  launch how;
  how.program = "/bin/sh";
  how.args = {"-c", script};
  how.env = terminalenv();
  how.rows = 4;
  how.cols = 20;
  return ptysession(how);
}

TEST(emulatorrep, EndsTheRunWhereTheCountSays) {
  struct row {
    const char* label;
    const char* script;
    const char* line0;
    const char* line1;
    cursorstate cursor;
  };
  const row rows[] = {
      // 2 + 17 cells, then k on the last column: the line is full, the
      // cursor waits there.
      {"run to the column before the last",
       "printf 'aq\\033[17bk'",
       "aqqqqqqqqqqqqqqqqqqk",
       "",
       {0, 19, true}},
      {"the same, cut inside the sequence",
       "printf 'aq\\033[1'; sleep 0.05; printf '7bk'",
       "aqqqqqqqqqqqqqqqqqqk",
       "",
       {0, 19, true}},
      {"the same, cut before the sequence",
       "printf 'aq'; sleep 0.05; printf '\\033[17bk'",
       "aqqqqqqqqqqqqqqqqqqk",
       "",
       {0, 19, true}},
      // A run that fills the line: the next character wraps.
      {"run to the last column",
       "printf 'aq\\033[18bk'",
       "aqqqqqqqqqqqqqqqqqqq",
       "k",
       {1, 1, true}},
      {"run in the middle", "printf 'aq\\033[3bk'", "aqqqqk", "", {0, 6, true}},
  };
  for (const auto& r : rows) {
    ptysession t = shell(r.script);
    ASSERT_TRUE(t.waitexit(patience)) << r.label << '\n' << t.dump();
    EXPECT_EQ(t.rowtext(0), r.line0) << r.label << '\n' << t.dump();
    EXPECT_EQ(t.rowtext(1), r.line1) << r.label << '\n' << t.dump();
    EXPECT_EQ(t.cursor(), r.cursor) << r.label << '\n' << t.dump();
  }
}

}  // namespace
}  // namespace quintaro::e2e
