// The real program in a pseudo-terminal: start-up failures, the first screen,
// and every way out restoring the terminal with the right exit status.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

namespace fs = std::filesystem;

constexpr milliseconds patience{5000};  // waits that should succeed end as soon as they do
// A lone Esc must reach the program within 50 ms; ten times that still
// tells it apart from a terminal library's default delay of a second.
constexpr milliseconds escbound{500};

launch quintaro(const workdir& dir, std::string_view term = "xterm-256color",
                std::string_view locale = "C.UTF-8") {
  launch how;
  how.program = QUINTARO_BINARY;
  how.workdir = dir.path();
  how.env = terminalenv(term, locale);
  // Just the minimal form's size, so that it stands at the top left.
  how.rows = 8;
  how.cols = 33;
  return how;
}

// The frame of the minimal form (windowsize(5,30)): window 81, 8 rows by 33
// columns.
constexpr int framebottom = 7;
constexpr int frameright = 32;

bool formshown(const ptysession& t) {
  return t.cellat(0, 0).ch() == U'\u250C' && t.cellat(framebottom, frameright).ch() == U'\u2518' &&
         t.contains("Operand");
}

std::size_t linecount(const std::string& s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

std::vector<std::string> linesof(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// After every way out: the normal screen is back, the modes are those of
// the start, and the cursor can be seen.
void expectrestored(const ptysession& t, const std::string& label) {
  EXPECT_FALSE(t.altscreen()) << label << '\n' << t.dump();
  EXPECT_EQ(modediff(t.startmodes(), t.modes()), "") << label;
  EXPECT_TRUE(t.cursor().visible) << label << '\n' << t.dump();
  EXPECT_FALSE(t.contains("Operand")) << label << ": the form stays on the normal screen\n"
                                      << t.dump();
}

TEST(quintarostart, RefusesStandardInputThatIsNoTerminal) {
  workdir dir;
  dir.putform("minimal.fmt");
  launch how = quintaro(dir);
  how.stdinterminal = false;
  ptysession t(how);
  auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 2) << t.dump();
  EXPECT_EQ(linecount(t.errors()), 1u) << t.dump();
  EXPECT_GT(t.errors().size(), 1u) << t.dump();
  EXPECT_FALSE(t.altscreen()) << t.dump();
  EXPECT_EQ(modediff(t.startmodes(), t.modes()), "");
}

TEST(quintarostart, ReportsAFormThatCannotRun) {
  struct row {
    const char* label;
    std::optional<std::string> form;  // none: no file at all
    const char* mentions;             // besides the file name
  };
  const row rows[] = {
      {"missing file", std::nullopt, "QUINTARO.FMT"},
      {"empty file", std::string(), "QUINTARO.FMT"},
      {"malformed line 2", "windowsize(5,30)\nfield(\"FirstNo\",real,1,2,23\n", "QUINTARO.FMT:2"},
      {"no windowsize", "field(\"FirstNo\",real,1,2,23)\n", "windowsize"},
      {"no field", "windowsize(5,30)\ntxtfield(0,1,10,\"Operand\")\n", "field"},
  };
  for (const auto& r : rows) {
    workdir dir;
    if (r.form) dir.writeform(*r.form);
    ptysession t(quintaro(dir));
    auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << r.label << '\n' << t.dump();
    EXPECT_EQ(st->shellstatus(), 2) << r.label << '\n' << t.dump();
    EXPECT_EQ(linecount(t.errors()), 1u) << r.label << '\n' << t.dump();
    EXPECT_NE(t.errors().find("QUINTARO.FMT"), std::string::npos) << r.label << '\n' << t.dump();
    EXPECT_NE(t.errors().find(r.mentions), std::string::npos) << r.label << '\n' << t.dump();
    EXPECT_FALSE(t.altscreen()) << r.label << '\n' << t.dump();
    EXPECT_EQ(modediff(t.startmodes(), t.modes()), "") << r.label;
  }
}

class quintarorun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.putform("minimal.fmt");
    t_.emplace(quintaro(dir_));
    ASSERT_TRUE(t_->waituntil([&] { return formshown(*t_); }, patience)) << t_->dump();
  }

  ptysession& term() { return *t_; }

 private:
  workdir dir_;
  std::optional<ptysession> t_;
};

TEST_F(quintarorun, DrawsTheFramedFormOnTheAlternateScreen) {
  auto& t = term();
  EXPECT_TRUE(t.altscreen());
  struct glyph {
    int row, col;
    char32_t ch;
  };
  const glyph frame[] = {
      {0, 0, U'\u250C'},           {0, frameright, U'\u2510'},
      {framebottom, 0, U'\u2514'}, {framebottom, frameright, U'\u2518'},
      {0, 1, U'\u2500'},           {framebottom, 16, U'\u2500'},
      {1, 0, U'\u2502'},           {6, frameright, U'\u2502'},
  };
  for (const auto& g : frame) {
    EXPECT_EQ(t.cellat(g.row, g.col).ch(), g.ch) << "at " << g.row << ',' << g.col << '\n'
                                                 << t.dump();
  }
  // The fixed text at form row 0, column 1 lies inside the frame.
  EXPECT_EQ(t.find("Operand"), (position{1, 2})) << t.dump();
  // The cursor stands on the first cell of FirstNo (form row 1, column 2).
  ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
  EXPECT_EQ(t.cursor(), (cursorstate{2, 3, true})) << t.dump();
  EXPECT_EQ(t.bells(), 0);
}

TEST_F(quintarorun, ShowsTheFormInItsPcColours) {
  auto& t = term();
  ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
  // PC colours 1 (blue) and 4 (red) are the terminal's 4 and 1.
  struct place {
    const char* what;
    int row, col;
    colour fg, bg;
  };
  const place places[] = {
      {"frame, 66: green on red", 0, 0, colour::ofindex(2), colour::ofindex(1)},
      {"inner area, 23: light grey on blue", 3, 1, colour::ofindex(7), colour::ofindex(4)},
      {"fixed text, 23", 1, 2, colour::ofindex(7), colour::ofindex(4)},
      {"field, 112: black on light grey", 2, 4, colour::ofindex(0), colour::ofindex(7)},
      {"last field cell", 2, 25, colour::ofindex(0), colour::ofindex(7)},
  };
  for (const auto& p : places) {
    cell c = t.cellat(p.row, p.col);
    EXPECT_EQ(c.fg, p.fg) << p.what << '\n' << t.dump();
    EXPECT_EQ(c.bg, p.bg) << p.what;
    EXPECT_FALSE(c.blink) << p.what;
    EXPECT_FALSE(c.reverse) << p.what;
  }
}

TEST_F(quintarorun, EscEndsAndRestoresTheTerminal) {
  auto& t = term();
  t.send("\x1b");
  auto st = t.waitexit(escbound);
  ASSERT_TRUE(st) << "Esc did not end the program within " << escbound.count() << " ms\n"
                  << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(t.errors(), "");
  expectrestored(t, "Esc");
  // The engine leaves its window as it was up to the end.
  EXPECT_NE(t.lastaltscreen().find("Operand"), std::string::npos) << t.lastaltscreen();
}

TEST_F(quintarorun, CtrlCInterruptsWithStatus130) {
  auto& t = term();
  t.send("\x03");
  auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 130) << t.dump();
  EXPECT_NE(t.errors().find("Program interrupted"), std::string::npos) << t.dump();
  expectrestored(t, "Ctrl-C");
  // Before restoring, the message stood on the window's line below the
  // cursor (which was on FirstNo, screen row 2), from the window's column 0.
  EXPECT_EQ(linesof(t.lastaltscreen()).at(3).rfind("\u2502Program interrupted", 0), 0u)
      << "the screen as it was left:\n"
      << t.lastaltscreen();
}

TEST(quintarosignal, FatalSignalsRestoreTheTerminal) {
  struct row {
    int sig;
    int status;
  };
  for (auto r : {row{SIGTERM, 143}, row{SIGHUP, 129}, row{SIGQUIT, 131}}) {
    std::string label = std::string("signal ") + strsignal(r.sig);
    workdir dir;
    dir.putform("minimal.fmt");
    ptysession t(quintaro(dir));
    ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << label << '\n' << t.dump();
    t.sendsignal(r.sig);
    auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << label << '\n' << t.dump();
    EXPECT_EQ(st->shellstatus(), r.status) << label << '\n' << t.dump();
    expectrestored(t, label);
  }
}

}  // namespace
}  // namespace quintaro::e2e
