#include "term/termcaps.h"

#include <gtest/gtest.h>

#include <string>

#include "term/termprobe.h"

namespace quintaro {
namespace {

// The plain form is filled in without tiparm: the bytes must be the same.
TEST(ParamCapTest, FillsInAsTiparmDoes) {
  struct row {
    const char* what;
    const char* cap;
    bool plain;
  } rows[] = {
      {"cup of xterm, tmux, screen, linux, rxvt", "\x1b[%i%p1%d;%p2%dH", true},
      {"hpa", "\x1b[%i%p1%dG", true},
      {"vpa", "\x1b[%i%p1%dd", true},
      {"cuf, no increment", "\x1b[%p1%dC", true},
      {"longer than the stack's room for one",
       "\x1b]0;a title of more than sixty-four bytes, padding it out well past that\a"
       "\x1b[%i%p1%d;%p2%dH",
       true},
      {"a literal per cent sign", "\x1b[%p1%d%%C", false},
      {"second parameter first", "\x1b[%i%p2%d;%p1%dH", false},
      {"a character, not a number", "\x1b=%p1%' '%+%c%p2%' '%+%c", false},
      {"xterm-256color's setaf",
       "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", false},
  };
  for (const row& r : rows) {
    const paramcap cap{std::string(r.cap)};
    EXPECT_EQ(cap.plain(), r.plain) << r.what;
    for (int p1 : {0, 1, 7, 9, 10, 23, 24, 99, 100, 250})
      for (int p2 : {0, 5, 9, 79, 80, 199}) {
        std::string got;
        cap.append(got, p1, p2);
        EXPECT_EQ(got, format(std::string(r.cap), p1, p2)) << r.what << ' ' << p1 << ',' << p2;
        EXPECT_EQ(cap.size(p1, p2), got.size()) << r.what << ' ' << p1 << ',' << p2;
      }
  }
  std::string untouched = "x";
  paramcap().append(untouched, 3, 4);
  EXPECT_EQ(untouched, "x") << "a capability the terminal lacks adds nothing";
  EXPECT_EQ(paramcap().size(3, 4), 0u);
}

// The cursor style is set only where the terminal takes the sequence, and the
// way out asks for the terminal's configured default, not a style of its own.
TEST(TermCapsTest, CursorStyleOnlyWhereTakenAndItsDefaultAtTheEnd) {
  struct row {
    const char* term;
    const char* block;
    const char* line;
    const char* reset;
  } rows[] = {
      {"xterm-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q"},  // Ss, and Se a steady block
      {"tmux-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q"},
      {"xterm", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q"},
      {"rxvt-unicode-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[0 q"},  // no Ss: by family
      {"linux", "\x1b[?6c", "\x1b[?2c", "\x1b[?0c"},
      {"screen", "", "", ""},
      {"screen-256color", "", "", ""},
      {"rxvt", "", "", ""},
      {"vt100", "", "", ""},
      {"vt220", "", "", ""},
  };
  for (const row& r : rows) {
    std::string failure;
    ASSERT_TRUE(probeterminal(r.term, failure)) << r.term << ": " << failure;
    const termcaps caps = termcaps::load(r.term);
    releaseterminal();
    EXPECT_EQ(caps.blockcursor, r.block) << r.term;
    EXPECT_EQ(caps.linecursor, r.line) << r.term;
    EXPECT_EQ(caps.defaultcursor, r.reset) << r.term;
    // Only the xterm sequence's terminals are asked for their style.
    EXPECT_EQ(caps.decscusr, std::string_view(r.block).ends_with(" q")) << r.term;
  }
}

}  // namespace
}  // namespace quintaro
