// Why a formula has no result, and how a character the language does not
// know is named, in a form's code page 437 and in UTF-8 from the command line.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "formula/formula.h"

namespace quintaro {
namespace {

TEST(NoResult, SaysWhy) {
  struct row {
    const char* text;
    const char* reason;
  } rows[] = {
      {"1 / 0", "division by zero"},
      {"2 + 1 / (1 - 1)", "division by zero"},
      {"mod(7, 0)", "mod by zero"},
      {"sqrt(-1)", "outside the domain of sqrt"},
      {"ln(0)", "outside the domain of ln"},
      {"log(-2)", "outside the domain of log"},
      {"asin(2)", "outside the domain of asin"},
      {"acos(-1.5)", "outside the domain of acos"},
      {"0 ^ -1", "zero to a negative power"},
      {"(-8) ^ (1 / 3)", "a negative number to a power that is not whole"},
      {"round(1, 400)", "decimals of round not whole from -15 to 15"},
      {"round(1, 0.5)", "decimals of round not whole from -15 to 15"},
      // Only the branch taken counts.
      {"if(1, sqrt(-1), 1 / 0)", "outside the domain of sqrt"},
      {"if(0, sqrt(-1), 1 / 0)", "division by zero"},
  };
  for (const row& r : rows) {
    const auto compiled = compileexpression(r.text);
    ASSERT_TRUE(std::holds_alternative<compiledformula>(compiled)) << r.text;
    formulawhy why;
    EXPECT_EQ(runformula(std::get<compiledformula>(compiled), &why), std::nullopt) << r.text;
    EXPECT_EQ(formulanoresulttext(why.reason), r.reason) << r.text;
  }
}

TEST(NoResult, NamesTheNameWithoutAValue) {
  const auto compiled = compileformula("A + B * 2");
  ASSERT_TRUE(std::holds_alternative<compiledformula>(compiled));
  const auto& f = std::get<compiledformula>(compiled);
  const double values[] = {1.0, std::numeric_limits<double>::quiet_NaN()};
  double stack[4];
  formulawhy why;
  EXPECT_EQ(runformula(f, values, stack, &why), std::nullopt);
  EXPECT_EQ(why.reason, formulanoresult::novalue);
  EXPECT_EQ(f.names[why.name].name, "B");
  // A result leaves `why` alone and costs nothing more.
  const double both[] = {1.0, 2.0};
  EXPECT_EQ(runformula(f, both, stack, &why), 5.0);
}

TEST(BadCharacter, IsNamedByItsCodePoint) {
  struct row {
    bool utf8;  // compiled as a command line's expression, else as a form's formula
    std::string text;
    std::size_t at;
    const char* reason;
  } rows[] = {
      {true, "2 * \xcf\x80", 4, "unexpected character U+03C0 '\xcf\x80'"},
      {true, "1 + \xe2\x82\xac", 4, "unexpected character U+20AC '\xe2\x82\xac'"},
      {true, "1 \xf0\x9f\x98\x80", 2, "unexpected character U+1F600 '\xf0\x9f\x98\x80'"},
      {true, "1 \x1b[2J", 2, "unexpected character U+001B"},
      {true, "1 \x7f", 2, "unexpected character U+007F"},
      {true, "1 \xc2\x85", 2, "unexpected character U+0085"},  // C1: no glyph either
      {true, "1 \xcf", 2, "unexpected byte 207, which is not UTF-8"},
      {true, "1 \xc0\xaf", 2, "unexpected byte 192, which is not UTF-8"},  // overlong
      {true, "2 $ 3", 2, "unexpected character '$'"},
      // A form's text is code page 437: its byte 227 is pi, named in ASCII.
      {false, "2 * \xe3", 4, "unexpected character U+03C0"},
      {false, "1 \x1b", 2, "unexpected character U+001B"},
      {false, "\"A", 0, "name not closed"},
  };
  for (const row& r : rows) {
    const auto compiled = r.utf8 ? compileexpression(r.text) : compileformula(r.text);
    const auto* bad = std::get_if<formulaerror>(&compiled);
    ASSERT_NE(bad, nullptr) << r.text;
    EXPECT_EQ(bad->at, r.at) << r.text;
    EXPECT_EQ(bad->reason, r.reason) << r.text;
  }
}

}  // namespace
}  // namespace quintaro
