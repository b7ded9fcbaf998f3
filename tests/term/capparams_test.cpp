/*
 * Checks with one table that paramsfit accepts a terminfo string only when it uses the parameters
 * that are passed, each as the kind it was passed as.
 */
#include "term/capparams.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

// Real entries' strings fit; a string that would read a number as a
// pointer, or a parameter that was never passed, does not.
TEST(CapParamsTest, OnlyTheParametersPassedOfTheKindsPassed) {
  // count is how many parameters the caller passes and strings whether they are strings. With
  // count 1, a cap that reads %p2 must fail; with strings set, %p1%s fits but %p1%d does not,
  // while %p2%l%d does, since %l turns a string into its length, a number.
  struct row {
    const char* what;
    const char* cap;
    int count;
    bool strings;
    bool fits;
  } rows[] = {
      {"no parameters", "\x1b[H", 0, false, true},
      {"cup of xterm", "\x1b[%i%p1%d;%p2%dH", 2, false, true},
      {"cup of adm3a, characters", "\x1b=%p1%' '%+%c%p2%' '%+%c", 2, false, true},
      {"cup, termcap style without %p", "\x1b[%i%d;%dH", 2, false, true},
      {"cup, printf flags", "\x1b[%p1%:-3d;%p2%03dH", 2, false, true},
      {"setaf of xterm-256color",
       "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 1, false, true},
      {"XM of xterm", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;", 1, false, true},
      {"Ss", "\x1b[%p1%d q", 1, false, true},
      {"a literal %", "100%%", 0, false, true},
      {"Ms of xterm", "\x1b]52;%p1%s;%p2%s\x07", 2, true, true},
      {"Ms with a length", "\x1b]52;%p1%s;%p2%l%d\x07", 2, true, true},
      {"cup with %s", "\x1b[%p1%s;%p2%dH", 2, false, false},
      {"Ss with %s", "\x1b[%p1%s q", 1, false, false},
      {"setaf with %s", "\x1b[3%p1%sm", 1, false, false},
      {"XM with %s", "\x1b[?1000%p1%s", 1, false, false},
      {"a constant as a string", "%{65}%s", 1, false, false},
      {"%s without %p", "\x1b[%s", 1, false, false},
      {"%l on a number", "%p1%l%d", 1, false, false},
      {"a parameter never passed", "\x1b[%p1%d;%p2%dH", 1, false, false},
      {"Ms with %p3", "\x1b]52;%p1%s;%p3%s\x07", 2, true, false},
      {"Ms printing a string as a number", "\x1b]52;%p1%d;%p2%s\x07", 2, true, false},
      {"a %p without its number", "\x1b[%p", 1, false, false},
      {"a conversion nobody knows", "\x1b[%p1%q", 1, false, false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and r.what names the
  // row that failed.
  for (const row& r : rows) EXPECT_EQ(paramsfit(r.cap, r.count, r.strings), r.fits) << r.what;
}

}  // namespace
}  // namespace quintaro
