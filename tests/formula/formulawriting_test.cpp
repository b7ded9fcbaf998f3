// The parts of the language that forms are written with: texts and &, the
// logic functions, choose and blank, and the aggregates with their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "formula/formula.h"

namespace quintaro {
namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

TEST(Writing, TheNewFunctionsOnNumbers) {
  struct row {
    const char* text;
    double want;  // NaN: no result
  } rows[] = {
      {"and(1, 2, -3)", 1},
      {"and(1, 0)", 0},
      {"and(5)", 1},
      {"and(0)", 0},
      {"or(0, 0, 4)", 1},
      {"or(0)", 0},
      {"not(0)", 1},
      {"not(-2)", 0},
      {"choose(1, 10, 20)", 10},
      {"choose(2, 10, 20)", 20},
      {"choose(3, 10, 20)", none},
      {"choose(0, 10)", none},
      {"choose(1.5, 10, 20)", none},
      {"choose(2, 1 / 0, 7)", 7},
      {"choose(1, 7, sqrt(-1))", 7},
      {"blank()", none},
      {"if(1, 3, blank())", 3},
      {"1 + if(0, 3, blank())", none},
      {"sum(1, 2, 3.5)", 6.5},
      {"count(1, 2, 3)", 3},
      {"average(1, 2, 6)", 3},
      {"min(4, -1, 2)", -1},
      {"max(4, -1, 2)", 4},
      {"min(7)", 7},
      {"sum(1, min(2, 3), max(4, choose(2, 0, 5)))", 8},
      // Nested aggregates keep their own values apart.
      {"sum(1, sum(2, 3), count(4, 5, 6))", 9},
  };
  for (const row& r : rows) {
    const auto compiled = compileexpression(r.text);
    ASSERT_TRUE(std::holds_alternative<compiledformula>(compiled))
        << r.text << ": " << std::get<formulaerror>(compiled).reason;
    const auto got = runformula(std::get<compiledformula>(compiled));
    if (std::isnan(r.want))
      EXPECT_FALSE(got.has_value()) << r.text;
    else
      EXPECT_EQ(got, r.want) << r.text;
  }
}

TEST(Writing, RefusedWithTheirPlace) {
  struct row {
    const char* text;
    std::size_t at;
    const char* reason;
  } rows[] = {
      {"1 + 'a'", 4, "a text where a number is needed"},
      {"-'a'", 1, "a text where a number is needed"},
      {"'a' ^ 2", 0, "a text where a number is needed"},
      {"sqrt('a')", 5, "a text where a number is needed"},
      {"'a' = 'b'", 0, "a text where a number is needed"},
      {"if(1, 2, 'b')", 9, "the choices of if are all numbers or all texts"},
      {"choose(1, 'a', 2)", 15, "the choices of choose are all numbers or all texts"},
      {"if('a', 1, 2)", 3, "a text where a number is needed"},
      {"blank(1)", 0, "blank takes no arguments"},
      {"not(1, 2)", 0, "not takes one argument"},
      {"choose(1)", 0, "choose takes two or more arguments"},
      {"'open", 0, "text not closed"},
      {"A:B", 0, "a range stands only as an argument of sum, count, average, min or max"},
      {"sum(A:B + 1)", 8, "expected ',' or ')' after the range"},
      {"sum(A:1)", 6, "expected a field's name after ':'"},
      {"isblank(1)", 8, "isblank takes a field's name"},
      {"'a' & 1", 0, "a text result needs a form's text field"},
  };
  for (const row& r : rows) {
    const auto compiled = compileexpression(r.text);
    ASSERT_TRUE(std::holds_alternative<formulaerror>(compiled)) << r.text;
    const auto& e = std::get<formulaerror>(compiled);
    EXPECT_EQ(e.reason, r.reason) << r.text;
    EXPECT_EQ(e.at, r.at) << r.text;
  }
}

// A formula with names, its names bound to the values by their order.
struct bound {
  compiledformula f;
  std::vector<double> stack;

  explicit bound(const char* text) {
    auto compiled = compileformula(text);
    EXPECT_TRUE(std::holds_alternative<compiledformula>(compiled)) << text;
    f = std::get<compiledformula>(std::move(compiled));
  }
  std::optional<double> run(const std::vector<double>& values, formulatexts& texts) {
    stack.assign(f.stackdepth + 8, 0.0);
    return runformula(f, values, stack, nullptr, texts);
  }
};

TEST(Writing, TextsJoinShownTextsAndNumbers) {
  bound b("if(A < B, 'Offer A', 'Offer B') & ' by ' & (B - A) & T");
  EXPECT_TRUE(b.f.text);
  // The names in order: A, B, T; T's value is none, its shown text "!".
  const std::vector<std::string> shown = {"1.50", "4", "!"};
  formulatexts texts;
  texts.shown = shown;
  ASSERT_TRUE(b.run({1.5, 4, none}, texts).has_value());
  EXPECT_EQ(texts.result, "Offer A by 2.5!");
  ASSERT_TRUE(b.run({5, 4, none}, texts).has_value());
  EXPECT_EQ(texts.result, "Offer B by -1!");
  // A number field joined alone: its shown text, not its value.
  bound alone("A & ''");
  formulatexts t2;
  const std::vector<std::string> formatted = {"1,500.00"};
  t2.shown = formatted;
  ASSERT_TRUE(alone.run({1500}, t2).has_value());
  EXPECT_EQ(t2.result, "1,500.00");
}

TEST(Writing, AggregatesLeaveBlanksOut) {
  // A range's values, bound by hand: what a form's loader does.
  bound r("sum(A:B) + count(A:B) * 100 + sum(C, 1)");
  ASSERT_EQ(r.f.ranges.size(), 2u);
  for (formularange& range : r.f.ranges) range.slots = {3, 4, 5};  // the fields between
  r.f.stackdepth += 6;
  formulatexts texts;
  // Names A, B, C at 0..2; the range's fields at 3..5, one empty; C empty.
  EXPECT_EQ(r.run({0, 0, none, 2, none, 5}, texts), 7 + 200 + 1);
  // min and max with a plain field that is empty keep their rule.
  bound m("min(A, B)");
  EXPECT_FALSE(m.run({1, none}, texts).has_value());
  bound blanks("isblank(A) + 2 * isblank(B)");
  EXPECT_EQ(blanks.run({1, none}, texts), 2);
}

}  // namespace
}  // namespace quintaro

namespace quintaro {
namespace {

TEST(Writing, AJoinedTextIsCapped) {
  // Two texts of 20000 make one of the cap's length.
  auto compiled = compileformula("T & T");
  ASSERT_TRUE(std::holds_alternative<compiledformula>(compiled));
  const auto& f = std::get<compiledformula>(compiled);
  const std::vector<std::string> shown = {std::string(20000, 'x')};
  formulatexts texts;
  texts.shown = shown;
  const double values[] = {none};
  std::vector<double> stack(f.stackdepth + 1);
  ASSERT_TRUE(runformula(f, values, stack, nullptr, texts).has_value());
  EXPECT_EQ(texts.result.size(), maxformulatext);
}

}  // namespace
}  // namespace quintaro
