// The calculator under the terminal types it meets: xterm with 256 and with 8
// colours, tmux (screen-256color) and the Linux console; rxvt for its keys.
// Each shows the form in its own glyphs and colours and sends its own key
// strings, and every key the calculator uses must do its work.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calcform.h"
#include "cellscan.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

struct terminaltype {
  const char* term;
  bool sixteencolours;  // else eight: bright foregrounds are drawn bold
};

// A test name from a terminal type: its letters and digits.
std::string alnumof(const char* term) {
  std::string name;
  for (const char* p = term; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
  return name;
}
std::string nameof(const ::testing::TestParamInfo<terminaltype>& param) {
  return alnumof(param.param.term);
}
std::string keysname(const ::testing::TestParamInfo<const char*>& param) {
  return alnumof(param.param);
}

void PrintTo(const terminaltype& t, std::ostream* out) {
  *out << t.term;
}

class calcterminal : public ::testing::TestWithParam<terminaltype> {};

INSTANTIATE_TEST_SUITE_P(terminals, calcterminal,
                         ::testing::Values(terminaltype{"xterm-256color", true},
                                           terminaltype{"screen-256color", true},
                                           terminaltype{"tmux-256color", true},
                                           terminaltype{"rxvt-unicode-256color", true},
                                           terminaltype{"linux", false},
                                           terminaltype{"xterm", false}),
                         nameof);

TEST_P(calcterminal, ShowsTheFormInBoxDrawingAndPcColours) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();

  struct glyphat {
    int row, col;
    char32_t ch;
  };
  const glyphat glyphs[] = {
      {0, 0, U'┌'},  {0, 79, U'┐'},  {18, 0, U'└'}, {18, 79, U'┘'}, {0, 40, U'─'},
      {12, 0, U'│'}, {12, 79, U'│'}, {2, 39, U'┬'}, {5, 39, U'┼'},  {15, 39, U'┴'},
      {3, 39, U'│'}, {2, 1, U'─'},   {11, 2, U'π'},
  };
  for (const auto& g : glyphs) {
    EXPECT_EQ(t.cellat(g.row, g.col).ch(), g.ch) << "at " << g.row << ',' << g.col << '\n'
                                                 << t.dump();
  }
  EXPECT_EQ(t.find("X · Y"), (position{7, 2})) << t.dump();
  EXPECT_EQ(t.find("X ÷ Y"), (position{7, 42})) << t.dump();
  EXPECT_EQ(t.find("atan(X°) rad"), (position{14, 42})) << t.dump();
  EXPECT_EQ(t.find("Q U I N T A R O   ·   scientific calculator"), (position{1, 18})) << t.dump();

  // PC blue (1) and red (4) are the terminal's 4 and 1.
  struct colourat {
    const char* what;
    int row, col;
    colour fg, bg;
  };
  const colourat colours[] = {
      {"frame: green on red", 0, 0, colour::ofindex(2), colour::ofindex(1)},
      {"frame bottom right", 18, 79, colour::ofindex(2), colour::ofindex(1)},
      {"inner area: light grey on blue", 16, 78, colour::ofindex(7), colour::ofindex(4)},
      {"label", 3, 2, colour::ofindex(7), colour::ofindex(4)},
      {"FirstNo: black on light grey", 3, 16, colour::ofindex(0), colour::ofindex(7)},
      {"last cell of AcTX", 14, 77, colour::ofindex(0), colour::ofindex(7)},
      {"time", 4, 67, colour::ofindex(0), colour::ofindex(7)},
  };
  for (const auto& c : colours) {
    cell got = t.cellat(c.row, c.col);
    EXPECT_EQ(got.fg, c.fg) << c.what << '\n' << t.dump();
    EXPECT_EQ(got.bg, c.bg) << c.what;
    EXPECT_FALSE(got.bold) << c.what;
    EXPECT_FALSE(got.blink) << c.what;
    EXPECT_FALSE(got.reverse) << c.what;
  }
}

TEST_P(calcterminal, RunsTheWholeSessionWithItsOwnKeys) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term));
  calcsession(t, keysof(GetParam().term), GetParam().term);
}

// The error stop writes its lines bright white on black: colour 15 where
// the terminal has sixteen, bold light grey where it has eight.
TEST_P(calcterminal, ShowsTheErrorStopInBrightWhite) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("1e200\t1e200");
  ASSERT_TRUE(t.waituntil(
      [&] { return t.rowtext(18).starts_with("1023") && t.contains("Press the SPACE bar"); },
      patience))
      << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  for (position p : {position{18, 0}, *t.find("Press the SPACE bar")}) {
    cell c = t.cellat(p.row, p.col);
    EXPECT_EQ(c.bg, colour::ofindex(0)) << p.row << ',' << p.col << '\n' << t.dump();
    if (GetParam().sixteencolours) {
      EXPECT_EQ(c.fg, colour::ofindex(15)) << p.row << ',' << p.col << '\n' << t.dump();
      EXPECT_FALSE(c.bold) << p.row << ',' << p.col;
    } else {
      EXPECT_EQ(c.fg, colour::ofindex(7)) << p.row << ',' << p.col << '\n' << t.dump();
      EXPECT_TRUE(c.bold) << p.row << ',' << p.col;
    }
  }
  // The rest of the error window is blank: the terminal's own colours.
  cell plain = t.cellat(10, 40);
  EXPECT_EQ(plain.fg, colour{}) << t.dump();
  EXPECT_EQ(plain.bg, colour{});
  EXPECT_FALSE(plain.bold);
  t.send(" ");
  auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 1) << t.dump();
}

// In the C locale the terminal has no UTF-8: frames come from its line
// drawing set, other PC glyphs become ASCII, and nothing else is sent.
class calcclocale : public ::testing::TestWithParam<terminaltype> {};

INSTANTIATE_TEST_SUITE_P(terminals, calcclocale,
                         ::testing::Values(terminaltype{"xterm-256color", true},
                                           terminaltype{"screen-256color", true},
                                           terminaltype{"linux", false}),
                         nameof);

TEST_P(calcclocale, DrawsFramesWithLineDrawingAndTheRestInAscii) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term, "C"));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));

  struct glyphat {
    int row, col;
    char32_t ch;
  };
  // The line-drawing set has the frame, the joins, the degree sign and pi.
  const glyphat glyphs[] = {
      {0, 0, U'┌'},   {0, 79, U'┐'}, {18, 0, U'└'}, {18, 79, U'┘'}, {0, 40, U'─'}, {12, 0, U'│'},
      {12, 79, U'│'}, {2, 39, U'┬'}, {5, 39, U'┼'}, {15, 39, U'┴'}, {11, 2, U'π'}, {14, 48, U'°'},
  };
  for (const auto& g : glyphs) {
    EXPECT_EQ(t.cellat(g.row, g.col).ch(), g.ch) << "at " << g.row << ',' << g.col << '\n'
                                                 << t.dump();
  }
  EXPECT_EQ(t.find("X . Y"), (position{7, 2})) << t.dump();
  EXPECT_EQ(t.find("X / Y"), (position{7, 42})) << t.dump();
  EXPECT_EQ(t.find("Q U I N T A R O   .   scientific calculator"), (position{1, 18})) << t.dump();

  const std::u32string linedrawing = U"─│┌┐└┘┬┴┼π°";
  EXPECT_EQ(foreigncells(t, linedrawing), "") << t.dump();
  std::size_t high = t.output().find_first_of(std::string([] {
    std::string s;
    for (int b = 0x80; b < 0x100; ++b) s += static_cast<char>(b);
    return s;
  }()));
  EXPECT_EQ(high, std::string::npos) << "a byte above 127 went to a terminal without UTF-8: "
                                     << escapebytes(t.output().substr(high, 20));
}

TEST_P(calcclocale, RunsTheWholeSession) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term, "C"));
  std::string term = GetParam().term;
  calcsession(t, keysof(term), term + " in the C locale");
}

// Every key string of a terminal, one after another in one session, each
// checked by what it does to FirstNo's text, the cursor and the bells.
class keyscript {
 public:
  explicit keyscript(ptysession& t) : t_(t) {}

  // Sends the bytes and waits until FirstNo shows `text`, the cursor stands
  // at `at` and `bells` bells have rung.
  bool key(const std::string& label, std::string_view bytes, const std::string& text, position at,
           int bells = -1) {
    if (bells >= 0) bells_ = bells;
    text_ = text;
    at_ = at;
    t_.send(bytes);
    if (t_.waituntil([&] { return matches(); }, patience)) return true;
    ADD_FAILURE() << label << " (" << escapebytes(bytes) << "): FirstNo shows '"
                  << fieldshown(t_, firstno) << "', wanted '" << text_ << "' with the cursor at "
                  << at_.row << ',' << at_.col << " and " << bells_ << " bells\n"
                  << t_.dump();
    return false;
  }
  bool key(const std::string& label, std::string_view bytes, position at) {
    return key(label, bytes, text_, at);
  }

  const std::string& text() const { return text_; }
  int bells() const { return bells_; }

  const formfield& firstno = calcfield("FirstNo");

 private:
  bool matches() const {
    return fieldshown(t_, firstno) == text_ && cursorat(t_, at_) && t_.bells() == bells_;
  }

  ptysession& t_;
  std::string text_;
  position at_;
  int bells_ = 0;
};

class calckeys : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(terminals, calckeys,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color", "linux",
                                           "rxvt"),
                         keysname);

std::string named(const char* what, std::string_view bytes) {
  return std::string(what) + ' ' + escapebytes(bytes);
}

TEST_P(calckeys, EveryKeyStringOfTheTerminalDoesItsWork) {
  const terminalkeys& k = keysof(GetParam());
  scratchdir dir;
  ptysession t(calculator(dir, GetParam()));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  keyscript s(t);
  const formfield& f = s.firstno;
  const position secondno = calcfield("SecondNo").cell();
  const position memory = calcfield("Memory").cell();
  const position date = calcfield("date").cell();
  const position last = calcfield("AcTX").cell();
  const std::string& home = k.home.front();

  ASSERT_TRUE(s.key("digits", "123", "123", f.cell(3)));
  // Within the field.
  int at = 3;
  for (const auto& v : k.left) ASSERT_TRUE(s.key(named("Left", v), v, f.cell(--at)));
  for (const auto& v : k.right) ASSERT_TRUE(s.key(named("Right", v), v, f.cell(++at)));
  for (const auto& v : k.ctrlright) {
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
    ASSERT_TRUE(s.key(named("Ctrl-Right", v), v, f.cell(5)));
  }
  for (const auto& v : k.ctrlleft) {
    ASSERT_TRUE(s.key("Ctrl-Right", k.ctrlright.front(), f.cell(10)));
    ASSERT_TRUE(s.key(named("Ctrl-Left", v), v, f.cell(5)));
  }
  // Between fields.
  for (const auto& v : k.home) {
    ASSERT_TRUE(s.key("Tab", "\t", secondno));
    ASSERT_TRUE(s.key(named("Home", v), v, f.cell(0)));
  }
  for (const auto& v : k.end) {
    ASSERT_TRUE(s.key(named("End", v), v, last));
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
  }
  for (std::size_t i = 0; i < std::max(k.down.size(), k.up.size()); ++i) {
    const auto& down = k.down[i % k.down.size()];
    const auto& up = k.up[i % k.up.size()];
    ASSERT_TRUE(s.key(named("Down", down), down, memory));
    ASSERT_TRUE(s.key(named("Up", up), up, f.cell(0)));
  }
  for (const auto& v : k.btab) {
    ASSERT_TRUE(s.key("Tab", "\t", secondno));
    ASSERT_TRUE(s.key(named("Shift-Tab", v), v, f.cell(0)));
  }
  // Enter: on an operand it recalls the memory (none yet: "0"); on Memory,
  // which has no action, it moves as Tab.
  ASSERT_TRUE(s.key("Enter (CR) on FirstNo", "\r", "0", f.cell(0)));
  ASSERT_TRUE(s.key("digits", "123", "123", f.cell(3)));
  // Ctrl-J (LF) is no Enter but a character of its own, code page 437's 10.
  ASSERT_TRUE(s.key("Ctrl-J (LF) on FirstNo", "\n", "123\u25d9", f.cell(4)));
  ASSERT_TRUE(s.key("Backspace", "\b", "123", f.cell(3)));
  ASSERT_TRUE(s.key(named("Down", k.down.front()), k.down.front(), memory));
  ASSERT_TRUE(s.key("Enter on Memory", "\r", date));

  // Editing.
  ASSERT_TRUE(s.key("Home", home, f.cell(0)));
  ASSERT_TRUE(s.key("digits", "123", "123", f.cell(3)));
  ASSERT_TRUE(s.key("Home", home, f.cell(0)));
  for (const auto& v : k.del) {
    ASSERT_TRUE(s.key(named("Del", v), v, "23", f.cell(0)));
    ASSERT_TRUE(s.key("Enter, then digits", "\r123", "123", f.cell(3)));
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
  }
  for (const auto& v : k.ins) {
    // Insert puts the 9 before the 1; back in overwrite the 1 replaces it.
    ASSERT_TRUE(s.key(named("Ins, then 9", v), v + "9", "9123", f.cell(1)));
    ASSERT_TRUE(s.key(named("Ins, then Home and 1", v), v + home + "1", "1123", f.cell(1)));
    ASSERT_TRUE(s.key("Enter, Home, digits", "\r" + home + "123", "123", f.cell(3)));
  }
  ASSERT_TRUE(s.key("Backspace (DEL, 127)", "\x7f", "12", f.cell(2)));
  ASSERT_TRUE(s.key("Backspace (BS, 8)", "\b", "1", f.cell(1)));
  ASSERT_TRUE(s.key("digits", "23", "123", f.cell(3)));

  // The program turns keypad transmit on where the terminal has it (not on
  // the Linux console): the keypad then sends SS3 strings, which type what
  // its keys show.
  if (std::string_view(GetParam()) != "linux") {
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
    ASSERT_TRUE(s.key("keypad 7 8 9", "\x1bOw\x1bOx\x1bOy", "789", f.cell(3)));
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
    ASSERT_TRUE(s.key("keypad - .", "\x1bOm\x1bOn", "-.9", f.cell(2)));
    ASSERT_TRUE(s.key("keypad Enter", "\x1bOM", "0", f.cell(2)));
    ASSERT_TRUE(s.key("Home, digits", home + "123", "123", f.cell(3)));
  }

  // F10 is refused while the text is no number: a bell, and the program
  // goes on.
  ASSERT_TRUE(s.key("letter", "x", "123x", f.cell(4)));
  for (const auto& v : k.f10) {
    ASSERT_TRUE(s.key(named("F10 with an invalid text", v), v, "123x", f.cell(4), s.bells() + 1));
  }
  ASSERT_TRUE(s.key("Backspace", "\x7f", "123", f.cell(3)));

  // Keys without a meaning, and strings no terminal sends, change nothing:
  // the 7 typed behind them lands on the first cell and nothing else does.
  std::vector<std::string> nothing = k.meaningless;
  for (std::string_view unknown : {"\x1b[99z", "\x1b[1;99X", "\x1b[1;99D", "\x1b[?5X", "\x1bO9z",
                                   "\x1b[1234567890123456789012345678901234567890z"})
    nothing.emplace_back(unknown);
  for (const auto& v : nothing) {
    ASSERT_TRUE(s.key("Home", home, f.cell(0)));
    ASSERT_TRUE(s.key(named("no effect", v), v + "7", "723", f.cell(1)));
    ASSERT_TRUE(s.key("1", std::string(home) + "1", "123", f.cell(1)));
  }
  // F1 shows the keys' list over the form and closes it again.
  for (const auto& v : k.f1) {
    t.send(v);
    ASSERT_TRUE(t.waituntil([&] { return t.contains(" Keys "); }, patience)) << escapebytes(v);
    ASSERT_TRUE(s.key(named("F1 again", v), v, "123", f.cell(1)));
    EXPECT_FALSE(t.contains(" Keys ")) << t.dump();
  }
  EXPECT_EQ(t.bells(), static_cast<int>(k.f10.size())) << t.dump();

  // A lone Esc ends at once.
  t.send("\x1b");
  auto st = t.waitexit(escbound);
  ASSERT_TRUE(st) << "Esc did not end the program within " << escbound.count() << " ms\n"
                  << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
}

}  // namespace
}  // namespace quintaro::e2e
