// The mouse through the real program in a pseudo-terminal: reporting is
// switched on at the start and off on every way out; a click on a field
// moves there by the rule of the keys; every other report does nothing.

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

// Mouse reports as xterm sends them for a screen cell (from 0): the SGR
// form (CSI < b ; col ; row M, m on release) and the older X10 form (CSI M
// and three bytes, 32 more than the button and 33 more than column and row).
std::string sgrreport(int button, position at, bool release = false) {
  return "\x1b[<" + std::to_string(button) + ';' + std::to_string(at.col + 1) + ';' +
         std::to_string(at.row + 1) + (release ? 'm' : 'M');
}
std::string x10report(int button, position at) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + at.col) +
         static_cast<char>(33 + at.row);
}
// A press and release of the first button.
std::string sgrclick(position at) {
  return sgrreport(0, at) + sgrreport(0, at, true);
}
std::string x10click(position at) {
  return x10report(0, at) + x10report(3, at);  // 3: a release, of whichever button
}

struct clickform {
  const char* name;
  std::string (*click)(position);
};
const clickform clickforms[] = {{"SGR", sgrclick}, {"X10", x10click}};
void PrintTo(const clickform& f, std::ostream* out) {
  *out << f.name;
}

const formfield& firstno = calcfield("FirstNo");
const formfield& secondno = calcfield("SecondNo");
const formfield& memory = calcfield("Memory");
const formfield& mult = calcfield("Mult");

// --- Mouse reporting on and off -------------------------------------------------

TEST(mousereporting, OnForClicksInTheSgrFormOnXterm) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  const std::string& out = t.output();
  EXPECT_TRUE(modeon(out, 1000)) << modesdump(out);
  EXPECT_TRUE(modeon(out, 1006)) << modesdump(out);
  // Clicks only: no stream of motion reports.
  EXPECT_FALSE(modeon(out, 1002)) << modesdump(out);
  EXPECT_FALSE(modeon(out, 1003)) << modesdump(out);
}

TEST(mousereporting, OffOnTheLinuxConsoleWhoseMouseIsNotReadHere) {
  scratchdir dir;
  ptysession t(calculator(dir, "linux"));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  EXPECT_FALSE(mousereporting(t.output())) << modesdump(t.output());
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  EXPECT_FALSE(mousereporting(t.output())) << modesdump(t.output());
}

struct wayout {
  const char* name;
  std::function<void(ptysession&)> leave;
  int status;
};

const wayout waysout[] = {
    {"Esc", [](ptysession& t) { t.send("\x1b"); }, 0},
    {"F10", [](ptysession& t) { t.send("\x1b[21~"); }, 0},
    {"CtrlC", [](ptysession& t) { t.send("\x03"); }, 130},
    {"SIGTERM", [](ptysession& t) { t.sendsignal(SIGTERM); }, 143},
    {"SIGHUP", [](ptysession& t) { t.sendsignal(SIGHUP); }, 129},
    // A crash: the emergency restore, from the signal handler.
    {"SIGABRT", [](ptysession& t) { t.sendsignal(SIGABRT); }, 128 + SIGABRT},
    {"ErrorStop",
     [](ptysession& t) {
       t.send("1e200\t1e200");
       ASSERT_TRUE(t.waituntil([&] { return t.contains("Press the SPACE bar"); }, patience))
           << t.dump();
       // A click is no key to the error stop.
       t.send(sgrclick(secondno.cell()) + x10click(secondno.cell()));
       ASSERT_FALSE(t.waitexit(milliseconds(100))) << "a click ended the error stop\n" << t.dump();
       EXPECT_TRUE(mousereporting(t.output())) << modesdump(t.output());
       t.send(" ");
     },
     1},
};

void PrintTo(const wayout& w, std::ostream* out) {
  *out << w.name;
}

class mousewayout : public ::testing::TestWithParam<wayout> {};

INSTANTIATE_TEST_SUITE_P(mouse, mousewayout, ::testing::ValuesIn(waysout),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(mousewayout, SwitchesReportingOffAgain) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  ASSERT_TRUE(mousereporting(t.output())) << modesdump(t.output());
  GetParam().leave(t);
  if (HasFatalFailure()) return;
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), GetParam().status) << t.dump();
  EXPECT_FALSE(mousereporting(t.output()))
      << modesdump(t.output())
      << "last output: " << escapebytes(t.output().substr(t.output().size() - 120));
  EXPECT_FALSE(modeon(t.output(), 1006)) << modesdump(t.output());
  EXPECT_FALSE(modeon(t.output(), 2004)) << "bracketed paste\n" << modesdump(t.output());
}

// Ctrl-Z gives the terminal back, as for good; on the way back the program
// takes clicks again. (The harness's program leads its own session, so the
// kernel does not stop it: it comes back at once.)
TEST(mousereporting, OffWhileSuspendedAndOnAgainAfter) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  const std::size_t before = t.output().size();
  t.send("\x1a");
  ASSERT_TRUE(t.waituntil(
      [&] {
        return privatemodes(t.output().substr(before)).count(1000) == 1 &&
               mousereporting(t.output()) && calcshown(t);
      },
      patience))
      << modesdump(t.output().substr(before)) << t.dump();
  const std::string sincesuspend = t.output().substr(before);
  const std::size_t off = sincesuspend.find("1000l");
  ASSERT_NE(off, std::string::npos) << escapebytes(sincesuspend);
  EXPECT_NE(sincesuspend.find("1000h", off), std::string::npos) << escapebytes(sincesuspend);
  const std::size_t pasteoff = sincesuspend.find("\x1b[?2004l");
  ASSERT_NE(pasteoff, std::string::npos) << escapebytes(sincesuspend);
  EXPECT_NE(sincesuspend.find("\x1b[?2004h", pasteoff), std::string::npos)
      << escapebytes(sincesuspend);
  t.send(sgrclick(secondno.cell(3)));
  EXPECT_TRUE(t.waituntil([&] { return cursorat(t, secondno.cell(3)); }, patience)) << t.dump();
}

// --- Clicks on fields ------------------------------------------------------------

class mouseclick : public ::testing::TestWithParam<clickform> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  }
  std::string click(position at) const { return GetParam().click(at); }

  scratchdir dir;
  ptysession t{calculator(dir)};
};

INSTANTIATE_TEST_SUITE_P(mouse, mouseclick, ::testing::ValuesIn(clickforms),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(mouseclick, OnSecondNoPutsTheCursorOnTheCellAndTypingGoesThere) {
  t.send("6");
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, firstno.cell(1)); }, patience)) << t.dump();
  t.send(click(secondno.cell(5)));
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, secondno.cell(5)); }, patience)) << t.dump();
  t.send(click(secondno.cell(0)));
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, secondno.cell(0)); }, patience)) << t.dump();
  t.send("4");
  EXPECT_TRUE(t.waituntil(
      [&] {
        return fieldshown(t, secondno) == "4" && fieldshown(t, mult) == "24" &&
               cursorat(t, secondno.cell(1));
      },
      patience))
      << t.dump();
  EXPECT_EQ(fieldshown(t, firstno), "6");
  EXPECT_EQ(t.bells(), 0) << t.dump();
}

TEST_P(mouseclick, OnTheLastCellOfAField) {
  t.send(click(secondno.cell(secondno.length - 1)));
  EXPECT_TRUE(
      t.waituntil([&] { return cursorat(t, secondno.cell(secondno.length - 1)); }, patience))
      << t.dump();
}

TEST_P(mouseclick, OnMultThenEnterStoresTheProductIntoMemory) {
  t.send("6\t4");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, mult) == "24"; }, patience)) << t.dump();
  t.send(click(mult.cell(3)));
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, mult.cell(3)); }, patience)) << t.dump();
  t.send("\r");
  EXPECT_TRUE(t.waituntil([&] { return fieldshown(t, memory) == "24"; }, patience)) << t.dump();
  EXPECT_EQ(t.bells(), 0) << t.dump();
}

// Typed ahead: the click takes its place among the keys.
TEST_P(mouseclick, AmongKeysTypedAheadTakesItsTurn) {
  t.send("6" + click(secondno.cell()) + "4" + click(firstno.cell(1)) + "5");
  EXPECT_TRUE(t.waituntil(
      [&] {
        return fieldshown(t, firstno) == "65" && fieldshown(t, secondno) == "4" &&
               fieldshown(t, mult) == "260" && cursorat(t, firstno.cell(2));
      },
      patience))
      << t.dump();
}

TEST_P(mouseclick, AnInvalidTextRefusesAnotherFieldWithTheBellButMovesWithinItsOwn) {
  t.send("6x");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "6x"; }, patience)) << t.dump();
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, firstno.cell(2)); }, patience)) << t.dump();

  for (const formfield* other : {&secondno, &mult}) {
    const int bells = t.bells();
    t.send(click(other->cell(2)));
    ASSERT_TRUE(t.waituntil([&] { return t.bells() == bells + 1; }, patience))
        << "a click on " << other->name << " must ring the bell\n"
        << t.dump();
    ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
    EXPECT_TRUE(cursorat(t, firstno.cell(2))) << t.dump();
  }

  // Inside the active field the cursor moves, without a bell.
  const int bells = t.bells();
  t.send(click(firstno.cell(1)));
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, firstno.cell(1)); }, patience)) << t.dump();
  t.send("\x1b[3~");  // Del: the x goes, the text is valid
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "6"; }, patience)) << t.dump();
  t.send(click(secondno.cell()));
  EXPECT_TRUE(t.waituntil([&] { return cursorat(t, secondno.cell()); }, patience)) << t.dump();
  EXPECT_EQ(t.bells(), bells) << t.dump();
}

// --- Reports that do nothing -----------------------------------------------------

class mousenothing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  }

  // Sends the report, then a digit that must land in FirstNo at the cursor:
  // the report moved nothing, typed nothing and rang no bell.
  // False after a failure, so that one fault does not wait out every row.
  bool expectnothing(const std::string& label, const std::string& report) {
    SCOPED_TRACE(label);
    const std::string before = fieldshown(t, firstno);
    const int bells = t.bells();
    t.send(report + "7");
    const bool typed = t.waituntil(
        [&] {
          return fieldshown(t, firstno) == before + "7" &&
                 cursorat(t, firstno.cell(static_cast<int>(before.size()) + 1));
        },
        patience);
    EXPECT_TRUE(typed) << label << " (" << escapebytes(report)
                       << ") moved the cursor or typed something\n"
                       << t.dump();
    EXPECT_EQ(t.bells(), bells) << label;
    return typed && t.bells() == bells;
  }

  scratchdir dir;
  ptysession t{calculator(dir)};
};

TEST_F(mousenothing, AClickOnALabelOrTheFrame) {
  const auto label = t.find("Operand Y");
  ASSERT_TRUE(label) << t.dump();
  const formfield& date = calcfield("date");
  const position places[] = {
      *label,                                            // Operand Y
      {label->row, secondno.cell().col - 1},             // the blank just before SecondNo
      {date.cell().row, date.cell().col + date.length},  // just after the date field
      {0, 0},                                            // the frame's corners and sides
      {0, 40},
      {23, 79},
      {12, 79},
      {12, 0},
      {1, 20},   // the title
      {17, 30},  // the line about the keys
  };
  for (const clickform& f : clickforms)
    for (const position& p : places)
      if (!expectnothing(std::string(f.name) + " click at " + std::to_string(p.row) + ',' +
                             std::to_string(p.col),
                         f.click(p)))
        return;
}

TEST_F(mousenothing, TheWheelAndOtherButtonsOnAField) {
  const position on = secondno.cell(2);
  struct report {
    const char* label;
    std::string bytes;
  };
  const report reports[] = {
      {"SGR wheel up", sgrreport(64, on)},
      {"SGR wheel down", sgrreport(65, on)},
      {"X10 wheel up", x10report(64, on)},
      {"X10 wheel down", x10report(65, on)},
      {"SGR middle button", sgrreport(1, on) + sgrreport(1, on, true)},
      {"SGR right button", sgrreport(2, on) + sgrreport(2, on, true)},
      {"X10 right button", x10report(2, on) + x10report(3, on)},
      // Buttons 8 to 11 (back, forward) add 128.
      {"SGR button 8", sgrreport(128, on) + sgrreport(128, on, true)},
      {"SGR button 9", sgrreport(129, on) + sgrreport(129, on, true)},
      {"X10 button 8", x10report(128, on) + x10report(3, on)},
  };
  for (const report& r : reports)
    if (!expectnothing(r.label, r.bytes)) return;
}

TEST_F(mousenothing, AReleaseOrAMotionOnAField) {
  const position on = secondno.cell(2);
  struct report {
    const char* label;
    std::string bytes;
  };
  const report reports[] = {
      {"SGR release", sgrreport(0, on, true)},
      {"X10 release", x10report(3, on)},
      {"SGR drag with the first button", sgrreport(32, on)},
      {"SGR motion without a button", sgrreport(35, on)},
      {"X10 drag with the first button", x10report(32, on)},
      // Pressed on a label, dragged onto the field and let go there.
      {"SGR drag onto a field",
       sgrreport(0, {on.row, 42}) + sgrreport(32, on) + sgrreport(0, on, true)},
  };
  for (const report& r : reports)
    if (!expectnothing(r.label, r.bytes)) return;
}

// A terminal larger than the form shows its window centred, the rest in the
// terminal's own colours; clicks follow the screen, and cells around it are
// no cells of the form.
TEST(mousebigterminal, TheScreenStandsCentredAndClicksFollowIt) {
  scratchdir dir;
  launch how = calculator(dir);
  how.rows = 30;
  how.cols = 100;
  ptysession t(how);
  // The shipped form is 80x19.
  const position origin{(30 - 19) / 2, (100 - 80) / 2};
  const auto at = [&](position p) { return position{p.row + origin.row, p.col + origin.col}; };
  const auto shownin = [&](const formfield& f) {
    std::string text;
    for (int i = 0; i < f.length; ++i) {
      const position p = at(f.cell(i));
      text += static_cast<char>(t.cellat(p.row, p.col).ch());
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  ASSERT_TRUE(t.waituntil(
      [&] { return t.contains("F1 every key") && cursorat(t, at(firstno.cell())); }, patience))
      << t.dump();
  EXPECT_EQ(t.cellat(origin.row, origin.col).ch(), U'┌') << t.dump();
  for (const position p :
       {position{0, 0}, position{29, 99}, position{15, 5}, position{15, 95}, position{28, 50}}) {
    const cell c = t.cellat(p.row, p.col);
    EXPECT_TRUE(c.bg.isdefault && c.fg.isdefault && c.ch() == U' ')
        << "outside the screen at " << p.row << ',' << p.col << '\n'
        << t.dump();
  }
  t.send(sgrclick({27, 20}) + sgrclick({10, 90}) + x10click({25, 5}) + sgrclick(at({0, 70})) + "7");
  ASSERT_TRUE(t.waituntil(
      [&] { return shownin(firstno) == "7" && cursorat(t, at(firstno.cell(1))); }, patience))
      << t.dump();
  t.send(sgrclick(at(secondno.cell(4))));
  EXPECT_TRUE(t.waituntil([&] { return cursorat(t, at(secondno.cell(4))); }, patience)) << t.dump();
  EXPECT_EQ(t.bells(), 0);
}

// While the terminal is too small for the form, a notice stands where the
// fields were: a click there must not move to a field nobody can see.
TEST(mousesmallterminal, AClickWhileTheSizeNoticeShowsDoesNothing) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.resize(20, 60);
  ASSERT_TRUE(t.waitfortext("this form needs", patience)) << t.dump();
  t.send(sgrclick(secondno.cell(1)));
  // Nothing shows that the click was read; it must be, before the terminal grows.
  t.waituntil([] { return false; }, milliseconds(100));
  t.resize(19, 80);
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("7");
  EXPECT_TRUE(t.waituntil(
      [&] { return fieldshown(t, firstno) == "7" && cursorat(t, firstno.cell(1)); }, patience))
      << t.dump();
}

// tmux and screen: their terminfo entries know only the X10 form.
TEST(mousescreen, ClicksInTheX10FormUnderScreen) {
  scratchdir dir;
  ptysession t(calculator(dir, "screen-256color"));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  EXPECT_TRUE(modeon(t.output(), 1000)) << modesdump(t.output());
  t.send(x10click(secondno.cell(2)));
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, secondno.cell(2)); }, patience)) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  EXPECT_FALSE(mousereporting(t.output())) << modesdump(t.output());
}

}  // namespace
}  // namespace quintaro::e2e
