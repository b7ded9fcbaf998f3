// How the form's window sits in a real terminal: centred and the only thing
// painted; the cursor's cell and the insert mode shown apart from the
// terminal's own cursor; the cursor style given back as the terminal had it;
// clicks past column 223; no colour where NO_COLOR asks for none.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calcform.h"
#include "harness.h"
#include "smallforms.h"

namespace quintaro::e2e {
namespace {

// The one-field form in `dir`, 5 by 30, on a terminal that never answers
// its questions.
launch neveranswering(const scratchdir& dir) {
  dir.writeform(oneform);
  launch how = calculator(dir);
  formsized(how, 5, 30);
  how.answers = false;
  return how;
}

// The question for the cursor style is out: its answer is owed from now on.
bool asked(ptysession& t) {
  return t.waituntil([&] { return t.output().find("\x1bP$q q") != std::string::npos; }, patience);
}

// Cells outside the rectangle that are not blank in the terminal's own
// colours, as "row,col" (the first few).
std::string paintedoutside(const ptysession& t, position top, int rows, int cols) {
  std::string wrong;
  int found = 0;
  for (int r = 0; r < t.rows(); ++r)
    for (int c = 0; c < t.cols(); ++c) {
      // The rectangle is half open: with top at 16,43 and 8 by 33 cells, rows 16 to 23 and columns
      // 43 to 75 are skipped, and row 24 or column 76 already counts as outside.
      if (r >= top.row && r < top.row + rows && c >= top.col && c < top.col + cols) continue;
      const cell x = t.cellat(r, c);
      // A space alone is not enough: a blank drawn with a colour or in reverse shows on the
      // screen, so it counts as painted.
      if (x.ch() == U' ' && x.fg == colour{} && x.bg == colour{} && !x.reverse) continue;
      // Only the first five places are spelled out, which keeps a failure readable when thousands
      // of cells are wrong; an empty result still means that none was.
      if (++found <= 5) wrong += std::to_string(r) + "," + std::to_string(c) + " ";
    }
  return wrong;
}

TEST(native, TheWindowStandsCentredAndNothingAroundItIsPainted) {
  struct row {
    const char* label;
    const char* form;  // none: the shipped form
    int rows, cols;    // of its window
    position first;    // FirstNo's first cell inside the window
  };
  for (const row& r :
       {row{"small form", oneform, 8, 33, {2, 3}}, row{"shipped form", nullptr, 19, 80, {3, 15}}}) {
    SCOPED_TRACE(r.label);
    scratchdir dir;
    if (r.form != nullptr) dir.writeform(r.form);
    launch how = calculator(dir);
    how.rows = 40;
    how.cols = 120;
    ptysession t(how);
    const position top{(40 - r.rows) / 2, (120 - r.cols) / 2};
    const position first{top.row + r.first.row, top.col + r.first.col};
    ASSERT_TRUE(t.waituntil([&] { return t.contains("Operand") && cursorat(t, first); }, patience))
        << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    EXPECT_EQ(t.find("\u250C"), top) << t.dump();
    EXPECT_EQ(t.cellat(top.row, top.col).bg, colour::ofindex(1)) << "the frame is painted";
    EXPECT_EQ(paintedoutside(t, top, r.rows, r.cols), "") << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  }
}

// The cursor's cell in a colour pair of its own, not reverse video, which a
// block cursor would turn back into the field's look: its background
// differs from both colours of its field, and so does its foreground, which
// an inverting block cursor makes the background.
TEST(native, TheCursorsCellHasAColourPairOfItsOwnAndInsIsNamedOnTheFrame) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  const position a = calcfield("FirstNo").cell(0);
  const position b = calcfield("FirstNo").cell(1);
  const cell field = t.cellat(b.row, b.col);
  const cell cursor = t.cellat(a.row, a.col);
  EXPECT_EQ(field.bg, colour::ofindex(7)) << t.dump();
  EXPECT_EQ(field.fg, colour::ofindex(0));
  EXPECT_EQ(cursor.bg, colour::ofindex(8)) << "the cursor's cell: dark grey";
  EXPECT_EQ(cursor.fg, colour::ofindex(0));
  EXPECT_FALSE(cursor.reverse) << "never by reverse video";
  for (const colour c : {field.bg, field.fg}) EXPECT_NE(cursor.bg, c);
  EXPECT_NE(cursor.fg, field.bg) << "inverted by a block cursor, it still differs";
  EXPECT_EQ(t.rowtext(18).find("Ins"), std::string::npos) << "overwrite, the start";
  t.send("\x1b[C");
  ASSERT_TRUE(t.waituntil(
      [&] {
        return cursorat(t, b) && t.cellat(b.row, b.col).bg == colour::ofindex(8) &&
               t.cellat(a.row, a.col).bg == colour::ofindex(7);
      },
      patience))
      << "the cell apart follows the cursor\n"
      << t.dump();
  t.send("\x1b[2~");
  ASSERT_TRUE(
      t.waituntil([&] { return t.rowtext(18).find(" Ins ") != std::string::npos; }, patience))
      << t.dump();
  EXPECT_EQ(t.cellat(18, 79).ch(), U'┘') << "the corner stays";
  t.send("\x1b[2~");
  ASSERT_TRUE(t.waituntil([&] { return t.rowtext(18).find("Ins") == std::string::npos; }, patience))
      << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// The SGR parameters that set a colour (30-49, 90-107), in the output.
std::vector<std::string> coloursequences(std::string_view out) {
  std::vector<std::string> found;
  for (std::size_t i = out.find("\x1b["); i != std::string_view::npos;
       i = out.find("\x1b[", i + 1)) {
    std::size_t end = i + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    // Only sequences ending in m set attributes; a private mode such as ESC [ ?25h stops the scan
    // at the question mark and is passed over.
    if (end >= out.size() || out[end] != 'm') continue;
    std::string_view params = out.substr(i + 2, end - i - 2);
    while (!params.empty()) {
      // The last parameter has no semicolon after it, and the minimum turns npos into the length
      // of the rest.
      const std::size_t semi = std::min(params.find(';'), params.size());
      // An empty parameter stands for 0, and stoi would throw on it.
      const int n = semi == 0 ? 0 : std::stoi(std::string(params.substr(0, semi)));
      // The range takes in 39 and 49, the return to the default colours. A sequence is added once
      // for each matching parameter, so 37;44 gives two entries; the callers only ask whether the
      // list is empty.
      if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107))
        found.emplace_back(out.substr(i, end + 1 - i));
      params.remove_prefix(std::min(semi + 1, params.size()));
    }
  }
  return found;
}

// The terminal's own colours only: the frame and the texts in them, the
// fields underlined, the active field reversed, the cursor's cell underlined
// and bold on top, which shows whether a block cursor inverts it or not.
// NO_COLOR chooses this look unless a theme is named.
TEST(native, TheTerminalThemeMarksTheActiveFieldAndTheCursorsCell) {
  struct row {
    const char* label;
    std::vector<std::string> args, env;
    const char* settings;  // quintaro.conf; none: no file
    bool terminaltheme;
    bool underlined;  // the cursor's cell apart by underline and bold
  };
  const row rows[] = {
      {"--theme terminal", {"--theme", "terminal"}, {}, nullptr, true, true},
      {"NO_COLOR", {}, {"NO_COLOR=1"}, nullptr, true, true},
      {"theme = terminal in the settings", {}, {}, "theme = terminal\n", true, true},
      {"--theme classic over the settings",
       {"--theme=classic"},
       {},
       "theme=terminal\n",
       false,
       false},
      {"NO_COLOR with theme = classic named", {}, {"NO_COLOR=1"}, "theme = classic\n", false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    scratchdir dir;
    launch how = calculator(dir);
    how.args = r.args;
    for (const std::string& e : r.env) how.env.push_back(e);
    if (r.settings != nullptr) {
      // In the run's own XDG_CONFIG_HOME.
      const std::string var = "XDG_CONFIG_HOME=";
      const auto at = std::find_if(how.env.begin(), how.env.end(),
                                   [&](const std::string& e) { return e.starts_with(var); });
      ASSERT_NE(at, how.env.end());
      const fs::path config = fs::path(at->substr(var.size())) / "quintaro";
      fs::create_directories(config);
      std::ofstream(config / "quintaro.conf") << r.settings;
    }
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    const position at = calcfield("FirstNo").cell(0);
    const position next = calcfield("FirstNo").cell(1);
    const position other = calcfield("Sum").cell(1);
    const cell cursor = t.cellat(at.row, at.col);
    const cell active = t.cellat(next.row, next.col);
    const cell field = t.cellat(other.row, other.col);
    if (!r.terminaltheme) {
      EXPECT_FALSE(active.underline) << t.dump();
      EXPECT_EQ(active.reverse, field.reverse) << "the classic look marks no field";
    } else {
      EXPECT_EQ(coloursequences(t.output()), std::vector<std::string>{});
      EXPECT_EQ(t.cellat(0, 0).bg, colour{}) << "the frame in the terminal's colours";
      EXPECT_EQ(t.cellat(0, 0).fg, colour{});
      EXPECT_TRUE(field.underline && !field.reverse) << "a field: underlined";
      EXPECT_TRUE(active.reverse && !active.underline) << "the active field: reversed";
      EXPECT_TRUE(cursor.reverse && cursor.underline && cursor.bold) << "the cursor's cell";
      EXPECT_FALSE(active.bold);
      t.send("\t");
      const position second = calcfield("SecondNo").cell(1);
      ASSERT_TRUE(t.waituntil(
          [&] {
            return t.cellat(second.row, second.col).reverse &&
                   !t.cellat(next.row, next.col).reverse;
          },
          patience))
          << "the mark follows the active field\n"
          << t.dump();
      EXPECT_TRUE(t.cellat(next.row, next.col).underline);
    }
    EXPECT_EQ(cursor.underline && cursor.bold, r.underlined) << "apart by underline and bold";
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    EXPECT_EQ(t.errors(), "");
  }
}

// The cursor style sequences (CSI n SP q) in the output.
std::vector<std::string> styles(std::string_view out) {
  std::vector<std::string> found;
  for (std::size_t i = out.find("\x1b["); i != std::string_view::npos;
       i = out.find("\x1b[", i + 1)) {
    // Steps over the two bytes of the introducer, then over the digits. For ESC [ 4 SP q at i = 0,
    // end stops at 3 and the five bytes up to end + 2 are kept. At the end of the output substr
    // gives an empty view, which does not match.
    std::size_t end = i + 2;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    if (out.substr(end, 2) == " q") found.emplace_back(out.substr(i, end + 2 - i));
  }
  return found;
}

// In the cursor style sequence 0 and 1 are a blinking block, 3 a blinking underline and 5 a
// blinking bar; 2, 4 and 6 are their steady forms.
bool blinks(const std::string& style) {
  return style == "\x1b[0 q" || style == "\x1b[1 q" || style == "\x1b[3 q" || style == "\x1b[5 q";
}

// The terminal's cursor is a steady block: the form's shapes are steady too,
// and every way out leaves exactly that block.
TEST(native, TheCursorStyleTheTerminalReportsIsGivenBackExactly) {
  struct way {
    const char* label;
    void (*out)(ptysession&);
  };
  for (const way& w :
       {way{"Esc", [](ptysession& t) { t.send("\x1b"); }},
        way{"SIGSEGV", [](ptysession& t) { t.sendsignal(SIGSEGV); }},
        way{"Ctrl-Z, then Esc", [](ptysession& t) {
              const std::size_t before = t.output().size();
              t.send("\x1a");
              ASSERT_TRUE(t.waituntil(
                  [&] {
                    return std::string_view(t.output()).substr(before).find("\x1b[?1049h") !=
                               std::string_view::npos &&
                           calcshown(t);
                  },
                  patience))
                  << t.dump();
              const std::string since = t.output().substr(before);
              const std::size_t left = since.find("\x1b[?1049l");
              ASSERT_NE(left, std::string::npos);
              EXPECT_EQ(styles(since.substr(0, left)).back(), "\x1b[2 q") << "while suspended";
              ASSERT_TRUE(
                  t.waituntil([&] { return styles(t.output()).back() == "\x1b[4 q"; }, patience))
                  << "the underline again after fg";
              t.send("\x1b");
            }}}) {
    SCOPED_TRACE(w.label);
    scratchdir dir;
    launch how = calculator(dir);
    how.terminalsetup = "\x1b[2 q";
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    ASSERT_TRUE(t.waituntil([&] { return !styles(t.output()).empty(); }, patience))
        << "the form's shape once the terminal answered";
    EXPECT_EQ(styles(t.output()).front(), "\x1b[4 q") << "overwrite: a steady underline";
    t.send("\x1b[2~");
    ASSERT_TRUE(t.waituntil([&] { return styles(t.output()).back() == "\x1b[6 q"; }, patience))
        << "insert: a steady bar";
    t.send("\x1b[2~");
    ASSERT_TRUE(t.waituntil([&] { return styles(t.output()).back() == "\x1b[4 q"; }, patience));
    // The first picture did not wait for the answer.
    EXPECT_LT(t.output().find("Operand X"), t.output().find(styles(t.output()).front()));
    w.out(t);
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    const std::vector<std::string> sent = styles(t.output());
    EXPECT_EQ(sent.back(), "\x1b[2 q") << "the terminal's own steady block at the end";
    for (const std::string& s : sent) EXPECT_FALSE(blinks(s)) << escapebytes(s);
    EXPECT_FALSE(t.altscreen()) << t.dump();
  }
}

// A terminal that never answers: the first picture goes out at once, and
// the cursor's shape is never touched, not even at the end, since nothing
// says what to give back; the mode shows on the frame instead. An answer
// that comes late is taken, and never typed.
TEST(native, ATerminalThatNeverAnswersKeepsItsCursorShapeAndALateAnswerIsNotTyped) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "a late answer" : "no answer");
    scratchdir dir;
    ptysession t(neveranswering(dir));
    ASSERT_TRUE(
        t.waituntil([&] { return t.contains("Operand") && cursorat(t, firstno.cell()); }, patience))
        << t.dump();
    // Past the wait for the answer.
    t.waituntil([] { return false; }, milliseconds(600));
    if (late) t.send("\x1bP1$r4 q\x1b\\");
    t.send("\x1b[2~7");
    ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "7"; }, patience)) << t.dump();
    ASSERT_TRUE(
        t.waituntil([&] { return t.rowtext(7).find(" Ins ") != std::string::npos; }, patience))
        << "insert mode named on the frame\n"
        << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(50), patience));
    EXPECT_EQ(fieldshown(t, firstno), "7") << "nothing of the answer typed";
    EXPECT_EQ(t.bells(), 0);
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    EXPECT_EQ(styles(t.output()), std::vector<std::string>{}) << "no shape sequence at all";
  }
}

// The terminal's answer still owed when the user ends the program at once:
// every way out waits a little for it and takes it, so that the shell never
// reads it.
TEST(native, AnAnswerOwedAtTheEndIsTakenAndNeverReachesTheShell) {
  struct way {
    const char* label;
    const char* key;
    int status;
  };
  for (const way& w :
       {way{"Esc", "\x1b", 0}, way{"F10", "\x1b[21~", 0}, way{"Ctrl-C", "\x03", 130}}) {
    SCOPED_TRACE(w.label);
    scratchdir dir;
    ptysession t(neveranswering(dir));
    ASSERT_TRUE(asked(t)) << t.dump();
    t.send(w.key);
    t.waituntil([] { return false; }, milliseconds(30));
    t.send("\x1bP1$r4 q\x1b\\");
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), w.status) << t.dump();
    EXPECT_EQ(t.unreadinput(), 0u) << "the answer left for the shell";
    const std::vector<std::string> sent = styles(t.output());
    if (!sent.empty()) {
      EXPECT_EQ(sent.back(), "\x1b[4 q") << "exactly the answer given back";
    }
  }
}

// An answer split on its way, 30 or 100 ms after its Esc or inside its
// string, is taken whole: its Esc is not the Esc key, nothing is typed.
TEST(native, AnAnswerSplitOnItsWayIsTakenWhole) {
  struct split {
    const char* label;
    const char* first;
    const char* rest;
    int after;  // ms
  };
  for (const split& sp : {split{"after its Esc, 30 ms", "\x1b", "P1$r2 q\x1b\\", 30},
                          split{"after its Esc, 100 ms", "\x1b", "P1$r2 q\x1b\\", 100},
                          split{"inside the string, 100 ms", "\x1bP1$r", "2 q\x1b\\", 100}}) {
    SCOPED_TRACE(sp.label);
    scratchdir dir;
    ptysession t(neveranswering(dir));
    ASSERT_TRUE(asked(t)) << t.dump();
    t.send(sp.first);
    t.waituntil([] { return false; }, milliseconds(sp.after));
    t.send(sp.rest);
    ASSERT_TRUE(t.waituntil([&] { return !styles(t.output()).empty(); }, patience))
        << "the answer taken: the form's shapes\n"
        << t.dump();
    EXPECT_EQ(styles(t.output()).front(), "\x1b[4 q") << "steady, as the terminal said";
    t.send("7");
    ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "7"; }, patience)) << t.dump();
    EXPECT_FALSE(t.ended()) << "no Esc key was made of it";
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    EXPECT_EQ(styles(t.output()).back(), "\x1b[2 q") << "the terminal's own block";
  }
}

// GNU screen without its alternate screen keeps what was drawn: the screen
// is cleared just before the alternate screen is left.
TEST(native, TheScreenIsClearedBeforeTheAlternateScreenIsLeft) {
  struct row {
    const char* term;
    const char* clear;
  };
  for (const row& r :
       {row{"xterm-256color", "\x1b[H\x1b[2J"}, row{"screen-256color", "\x1b[H\x1b[J"}}) {
    SCOPED_TRACE(r.term);
    scratchdir dir;
    ptysession t(calculator(dir, r.term));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    const std::string& out = t.output();
    const std::size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    // The last clear that starts at or before the leave sequence must end exactly where that
    // sequence begins: for xterm its 7 bytes start at left - 7. Anything sent between the two
    // fails the comparison.
    EXPECT_EQ(out.rfind(r.clear, left) + std::string_view(r.clear).size(), left)
        << escapebytes(out.substr(left > 60 ? left - 60 : 0, 70));
    EXPECT_NE(t.lastaltscreen().find("Operand X"), std::string::npos) << t.lastaltscreen();
  }
}

// SGR reports carry any column: the window centred in a terminal 520 wide
// puts SecondNo past column 223, where an X10 report cannot go.
TEST(native, ClicksComeAsSgrReportsAndReachAnyColumn) {
  for (const char* term : {"xterm-256color", "tmux-256color", "rxvt-unicode-256color"}) {
    SCOPED_TRACE(term);
    scratchdir dir;
    launch how = calculator(dir, term);
    how.rows = 40;
    how.cols = 520;
    ptysession t(how);
    const position top{(40 - 19) / 2, (520 - 80) / 2};
    const position first = calcfield("FirstNo").cell();
    ASSERT_TRUE(t.waituntil(
        [&] {
          return t.contains("Operand X") && cursorat(t, {top.row + first.row, top.col + first.col});
        },
        patience))
        << t.dump();
    EXPECT_TRUE(t.output().find("\x1b[?1006h") != std::string::npos ||
                t.output().find("\x1b[?1006;1000h") != std::string::npos)
        << "SGR reports asked for";
    const position cell4 = calcfield("SecondNo").cell(4);
    const position at{top.row + cell4.row, top.col + cell4.col};
    ASSERT_EQ(at.col + 1, 280);
    const std::string where = std::to_string(at.col + 1) + ";" + std::to_string(at.row + 1);
    t.send("\x1b[<0;" + where + "M\x1b[<0;" + where + "m");
    EXPECT_TRUE(t.waituntil([&] { return cursorat(t, at); }, patience)) << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  }
}

TEST(native, NoColorSendsNoColourAndTheFieldsStandOutUnderlined) {
  for (const char* value : {"1", ""}) {
    const bool nocolour = *value != '\0';
    SCOPED_TRACE(std::string("NO_COLOR=") + value);
    scratchdir dir;
    launch how = calculator(dir);
    how.env.push_back(std::string("NO_COLOR=") + value);
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    t.send("6\t4");
    ASSERT_TRUE(t.waituntil([&] { return resultmismatches(t).empty(); }, patience)) << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    const position sum = calcfield("Sum").cell(5);
    const cell field = t.cellat(sum.row, sum.col);
    const cell frame = t.cellat(0, 0);
    if (nocolour) {
      EXPECT_EQ(coloursequences(t.output()), std::vector<std::string>{});
      EXPECT_TRUE(field.underline) << "the terminal's look: a field underlined\n" << t.dump();
      EXPECT_EQ(frame.bg, colour{});
      EXPECT_EQ(frame.fg, colour{});
    } else {
      EXPECT_FALSE(coloursequences(t.output()).empty()) << "an empty NO_COLOR counts as unset";
      EXPECT_EQ(field.bg, colour::ofindex(7));
    }
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  }
}

}  // namespace
}  // namespace quintaro::e2e
