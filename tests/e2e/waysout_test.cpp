// Every way out of the calculator, under each terminal type: the terminal's
// modes come back, the alternate screen is left, the exit status tells how
// it ended and standard error repeats what the screen said.

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

struct wayout {
  const char* name;
  // Brings the running calculator to its end (or to where it waits for
  // the last key, which it then sends).
  std::function<void(ptysession&, const terminalkeys&)> leave;
  int status;
  std::vector<const char*> errors;  // each on standard error; none: it stays empty
  // Shown on the screen just before the terminal was given back.
  std::vector<const char*> lastwords;
};

void send(ptysession& t, std::string_view bytes) {
  t.send(bytes);
}

const wayout ways[] = {
    {"Esc", [](ptysession& t, const terminalkeys&) { send(t, "\x1b"); }, 0, {}, {"Operand X"}},
    {"F10",
     [](ptysession& t, const terminalkeys& k) {
       send(t, "6");
       ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("EtoX")) == "403.42879349"; },
                               patience))
           << t.dump();
       send(t, k.f10.front());
     },
     0,
     {},
     {"Operand X"}},
    {"F10RefusedThenEsc",
     [](ptysession& t, const terminalkeys& k) {
       const formfield& firstno = calcfield("FirstNo");
       send(t, "6x");
       ASSERT_TRUE(t.waituntil(
           [&] { return fieldshown(t, firstno) == "6x" && cursorat(t, firstno.cell(2)); },
           patience))
           << t.dump();
       send(t, k.f10.front());
       ASSERT_TRUE(t.waituntil([&] { return t.bells() == 1; }, patience))
           << "F10 with 6x in a real field must ring the bell\n"
           << t.dump();
       ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
       EXPECT_FALSE(t.status()) << "F10 was refused, the program goes on\n" << t.dump();
       EXPECT_TRUE(cursorat(t, firstno.cell(2))) << t.dump();
       send(t, "\x1b");
     },
     0,
     {},
     {"Operand X"}},
    {"ErrorStop",
     [](ptysession& t, const terminalkeys&) {
       send(t, "1e200\t1e200");
       ASSERT_TRUE(t.waituntil(
           [&] { return t.rowtext(18).starts_with("1023") && t.contains("Press the SPACE bar"); },
           patience))
           << t.dump();
       ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
       EXPECT_FALSE(t.status()) << "the error stop waits for a key\n" << t.dump();
       send(t, " ");
     },
     1,
     {"1023", "Program interrupted"},
     {"1023", "Press the SPACE bar", "Program interrupted"}},
    {"CtrlC",
     [](ptysession& t, const terminalkeys&) { send(t, "\x03"); },
     130,
     {"Program interrupted"},
     {"Program interrupted"}},
    {"SIGTERM", [](ptysession& t, const terminalkeys&) { t.sendsignal(SIGTERM); }, 143, {}, {}},
    {"SIGHUP", [](ptysession& t, const terminalkeys&) { t.sendsignal(SIGHUP); }, 129, {}, {}},
};

struct terminaltype {
  const char* term;
  bool altscreen;  // its entry switches to the alternate screen
};

const terminaltype terminals[] = {
    {"xterm-256color", true}, {"screen-256color", true}, {"xterm", true}, {"linux", false}};

class calcwayout : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  const terminaltype& terminal() const { return terminals[std::get<0>(GetParam())]; }
  const wayout& way() const { return ways[std::get<1>(GetParam())]; }
};

std::string waytestname(const ::testing::TestParamInfo<std::tuple<int, int>>& param) {
  std::string name;
  for (const char* p = terminals[std::get<0>(param.param)].term; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
  return name + '_' + ways[std::get<1>(param.param)].name;
}

INSTANTIATE_TEST_SUITE_P(
    waysout, calcwayout,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(terminals))),
                       ::testing::Range(0, static_cast<int>(std::size(ways)))),
    waytestname);

TEST_P(calcwayout, RestoresTheTerminalWithTheRightStatusAndMessage) {
  const std::string label = std::string(terminal().term) + ", " + way().name;
  scratchdir dir;
  ptysession t(calculator(dir, terminal().term));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  way().leave(t, keysof(terminal().term));
  if (HasFatalFailure()) return;

  auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << label << '\n' << t.dump();
  EXPECT_EQ(st->shellstatus(), way().status) << label << '\n' << t.dump();
  EXPECT_FALSE(st->coredump) << label;
  if (way().errors.empty()) {
    EXPECT_EQ(t.errors(), "") << label;
  }
  for (const char* e : way().errors) {
    EXPECT_NE(t.errors().find(e), std::string::npos)
        << label << ": standard error lacks \"" << e << "\"\n"
        << t.dump();
  }
  expectrestored(t, label, terminal().altscreen);
  // Without an alternate screen the last picture stays in view.
  const std::string last = terminal().altscreen ? t.lastaltscreen() : t.screentext();
  for (const char* w : way().lastwords) {
    EXPECT_NE(last.find(w), std::string::npos)
        << label << ": \"" << w << "\" was not on the screen before the end:\n"
        << last;
  }
}

// Ctrl-C writes its words on the line below the cursor (FirstNo, screen
// row 3), from the window's first inner column.
TEST(calcwayout, CtrlCSaysProgramInterruptedBelowTheCursor) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("\x03");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  std::string last = t.lastaltscreen();
  std::vector<std::string> lines(1);
  for (char c : last) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  ASSERT_GT(lines.size(), 4u) << last;
  EXPECT_TRUE(lines[4].starts_with("│Program interrupted")) << last;
}

// A signal that ends the program while the error stop waits for its key:
// the run-time error was on the screen, which goes with the alternate
// screen, so standard error must still say it.
TEST(calcwayout, ASignalDuringTheErrorStopStillReportsTheError) {
  struct row {
    int sig;
    int status;
  };
  for (auto r : {row{SIGTERM, 143}, row{SIGHUP, 129}}) {
    const std::string label = std::string("signal ") + strsignal(r.sig);
    scratchdir dir;
    ptysession t(calculator(dir));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    t.send("1e200\t1e200");
    ASSERT_TRUE(t.waitfortext("Press the SPACE bar", patience)) << t.dump();
    t.sendsignal(r.sig);
    auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << label << '\n' << t.dump();
    EXPECT_EQ(st->shellstatus(), r.status) << label << '\n' << t.dump();
    EXPECT_NE(t.errors().find("1023"), std::string::npos)
        << label << ": the run-time error shown is not repeated on standard error\n"
        << t.dump();
    expectrestored(t, label);
  }
}

}  // namespace
}  // namespace quintaro::e2e
