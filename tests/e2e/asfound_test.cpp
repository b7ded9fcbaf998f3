// The terminal is left exactly as it was found: the bytes the program sends
// never redefine a colour or reset the palette, the alternate screen is
// entered once and not undone before the form is drawn, the cursor's shape
// shows insert or overwrite and is the terminal's own again at the end; under
// GNU screen no mouse reporting is asked for, so a lone Esc arrives at once.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

struct terminalcase {
  const char* term;
  // The sequences that make the cursor a block, a line, and the
  // terminal's own again.
  const char* block;
  const char* line;
  const char* reset;
};

void PrintTo(const terminalcase& c, std::ostream* out) {
  *out << c.term;
}

std::string nameof(const ::testing::TestParamInfo<terminalcase>& param) {
  std::string name;
  for (const char* p = param.param.term; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
  return name;
}

class asfound : public ::testing::TestWithParam<terminalcase> {};

// Where the entry has Ss it is used, and rxvt-unicode takes the xterm
// sequence without it. The terminal's cursor is a steady block: the shapes
// (an underline in overwrite, a bar in insert) are steady too, and the way
// out is that block exactly, as the terminal reported it when asked. The
// Linux console has its own (a block and an underline).
INSTANTIATE_TEST_SUITE_P(
    terminals, asfound,
    ::testing::Values(terminalcase{"xterm-256color", "\x1b[4 q", "\x1b[6 q", "\x1b[2 q"},
                      terminalcase{"xterm", "\x1b[4 q", "\x1b[6 q", "\x1b[2 q"},
                      terminalcase{"tmux-256color", "\x1b[4 q", "\x1b[6 q", "\x1b[2 q"},
                      terminalcase{"rxvt-unicode-256color", "\x1b[4 q", "\x1b[6 q", "\x1b[2 q"},
                      terminalcase{"linux", "\x1b[?6c", "\x1b[?2c", "\x1b[?0c"}),
    nameof);

// GNU screen, plain rxvt and the VT terminals have no Ss and do not take the
// xterm sequence: no cursor style is sent at all, Ins included.
TEST(asfoundnostyle, NoCursorStyleWhereTheTerminalHasNone) {
  // Ins as each sends it (vt100 has none); the VT terminals have no
  // alternate screen.
  struct row {
    const char* term;
    const char* ins;
    bool altscreen;
  };
  for (const auto& [term, ins, altscreen] :
       {row{"screen", "\x1b[2~", true}, row{"screen-256color", "\x1b[2~", true},
        row{"rxvt", "\x1b[2~", true}, row{"vt100", "", false}, row{"vt220", "\x1b[2~", false}}) {
    SCOPED_TRACE(term);
    scratchdir dir;
    ptysession t(calculator(dir, term));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    t.send(ins);
    t.send("7");
    ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("FirstNo")) == "7"; }, patience))
        << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
    EXPECT_EQ(lastcursorstyle(t.output()), "");
    expectrestored(t, term, altscreen);
  }
}

// Operating system commands and Linux console sequences that change what a
// colour looks like: set or reset a palette entry (OSC 4, 104), the
// foreground, background or cursor colour (OSC 10 to 19, 110 to 119), the
// Linux console's palette (ESC ] P, ESC ] R).
std::vector<std::string> colourchanges(std::string_view out) {
  std::vector<std::string> found;
  for (std::size_t i = out.find("\x1b]"); i != std::string_view::npos;
       i = out.find("\x1b]", i + 1)) {
    const std::string_view rest = out.substr(i + 2);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    const int number = digits == 0 ? -1 : std::stoi(std::string(rest.substr(0, digits)));
    const bool colour = number == 4 || number == 104 || (number >= 10 && number <= 19) ||
                        (number >= 110 && number <= 119) ||
                        (digits == 0 && !rest.empty() && (rest[0] == 'P' || rest[0] == 'R'));
    if (colour) found.push_back(escapebytes(out.substr(i, 12)));
  }
  return found;
}

// Each switch to or from the alternate screen (modes 47, 1047, 1049), in order.
std::string altscreenswitches(std::string_view out) {
  std::string switches;
  for (std::size_t i = out.find("\x1b[?"); i != std::string_view::npos;
       i = out.find("\x1b[?", i + 1)) {
    std::size_t end = i + 3;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end >= out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
    const std::string params(out.substr(i + 3, end - i - 3));
    for (const char* mode : {"47", "1047", "1049"})
      if (params == mode || params.starts_with(std::string(mode) + ";") ||
          params.ends_with(std::string(";") + mode))
        switches += out[end] == 'h' ? "on " : "off ";
  }
  return switches;
}

// Which of the three cursor sequences came last.
std::string lastshape(std::string_view out, const terminalcase& c) {
  std::size_t at = 0;
  std::string which = "none";
  for (const auto& [seq, name] :
       {std::pair{c.block, "block"}, {c.line, "line"}, {c.reset, "reset"}}) {
    const std::size_t p = out.rfind(seq);
    if (p != std::string_view::npos && (which == "none" || p >= at)) {
      at = p;
      which = name;
    }
  }
  return which;
}

TEST_P(asfound, NoColourIsRedefinedAndTheAlternateScreenIsEnteredOnce) {
  scratchdir dir;
  ptysession t(calculator(dir, GetParam().term));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("6\t4");
  ASSERT_TRUE(t.waituntil([&] { return resultmismatches(t).empty(); }, patience)) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();

  EXPECT_EQ(colourchanges(t.output()), std::vector<std::string>{});
  const std::size_t form = t.output().find("Operand X");
  ASSERT_NE(form, std::string::npos);
  const std::string before = altscreenswitches(std::string_view(t.output()).substr(0, form));
  const bool linux = std::string_view(GetParam().term) == "linux";
  if (linux)
    EXPECT_EQ(before, "") << "the Linux console has no alternate screen";
  else
    EXPECT_EQ(before, "on ") << "a flash of screens before the form";
  expectrestored(t, GetParam().term, !linux);
}

TEST_P(asfound, TheCursorShowsTheModeAndIsTheTerminalsOwnAfterwards) {
  scratchdir dir;
  launch how = calculator(dir, GetParam().term);
  how.terminalsetup = "\x1b[2 q";
  ptysession t(how);
  const terminalkeys& k = keysof(GetParam().term);
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));
  EXPECT_EQ(lastshape(t.output(), GetParam()), "block") << "overwrite, the starting mode";
  t.send(k.ins.front());
  ASSERT_TRUE(t.waituntil([&] { return lastshape(t.output(), GetParam()) == "line"; }, patience))
      << "insert\n"
      << escapebytes(t.output().substr(t.output().size() - 60));
  t.send("7");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("FirstNo")) == "7"; }, patience));
  EXPECT_EQ(lastshape(t.output(), GetParam()), "line") << "a key changed the shape";
  t.send(k.ins.front());
  ASSERT_TRUE(t.waituntil([&] { return lastshape(t.output(), GetParam()) == "block"; }, patience))
      << "overwrite again";
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  EXPECT_EQ(lastshape(t.output(), GetParam()), "reset");
}

// Ctrl-Z gives the terminal back as the end does, every mode off, and takes
// it again on the way back. (The harness's program leads its own session,
// so the kernel does not stop it: it comes back at once.)
TEST(asfoundsuspend, EveryModeIsOffWhileSuspendedAndOnAgainAfter) {
  scratchdir dir;
  // A steady block, which the program learns before the Ctrl-Z (its steady
  // underline goes out once it has).
  launch how = calculator(dir);
  how.terminalsetup = "\x1b[2 q";
  ptysession t(how);
  ASSERT_TRUE(t.waituntil(
      [&] { return calcshown(t) && t.output().find("\x1b[4 q") != std::string::npos; }, patience))
      << t.dump();
  const std::size_t before = t.output().size();
  t.send("\x1a");
  ASSERT_TRUE(t.waituntil(
      [&] {
        const std::string_view since = std::string_view(t.output()).substr(before);
        return since.find("\x1b[?1049h") != std::string_view::npos && calcshown(t);
      },
      patience))
      << t.dump();
  const std::string since = t.output().substr(before);
  // cnorm, the cursor style the terminal reported, rmkx and rmcup, then smcup
  // and the underline again.
  std::size_t at = 0;
  for (const char* step : {"\x1b[?25h", "\x1b[2 q", "\x1b[?1l", "\x1b[?1049l", "\x1b[?1049h",
                           "\x1b[?1h", "\x1b[4 q"}) {
    const std::size_t found = since.find(step, at);
    ASSERT_NE(found, std::string::npos)
        << escapebytes(step) << " after " << at << " in " << escapebytes(since.substr(0, 200));
    at = found + 1;
  }
}

// GNU screen holds a lone Esc back for as long as mouse reporting is on;
// it tells its programs that they run inside it in STY. TMUX beside it may be
// a tmux inside screen or a screen inside a tmux pane: the mouse stays off.
TEST(asfoundscreen, UnderGnuScreenNoMouseReportingAndALoneEscEnds) {
  for (const bool tmuxtoo : {false, true}) {
    SCOPED_TRACE(tmuxtoo ? "STY and TMUX" : "STY");
    scratchdir dir;
    launch how = calculator(dir, "screen-256color");
    how.env.push_back("STY=12345.pts-0.host");
    if (tmuxtoo) how.env.push_back("TMUX=/tmp/tmux-0/default,1,0");
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    for (const char* mode : {"\x1b[?9h", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006"})
      EXPECT_EQ(t.output().find(mode), std::string::npos) << escapebytes(mode);
    t.send("\x1b");
    const auto st = t.waitexit(escbound);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 0);
    expectrestored(t, "Esc under GNU screen");
  }
}

// Without STY, tmux-256color under TMUX keeps the mouse.
TEST(asfoundscreen, TmuxAloneKeepsTheMouse) {
  scratchdir dir;
  launch how = calculator(dir, "tmux-256color");
  how.env.push_back("TMUX=/tmp/tmux-0/default,1,0");
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  EXPECT_NE(t.output().find("\x1b[?1000h"), std::string::npos);
}

}  // namespace
}  // namespace quintaro::e2e
