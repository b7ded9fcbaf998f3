#include "calc/formulas.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "calc/calcvalue.h"
#include "calc/fieldaction.h"
#include "errors/runerror.h"
#include "formdb/formdb.h"
#include "formdb/formline.h"
#include "numbers/formatreal.h"

namespace quintaro {
namespace {

// A form with the calculator's operands and a few results, three input
// fields (one whose name needs quotes) and four output fields for formulas.
class Formulas : public ::testing::Test {
 protected:
  Formulas() {
    for (const char* name : {"FirstNo", "SecondNo", "Memory", "Mult", "Quo", "date", "A", "B",
                             "Rate %", "T", "U", "V", "Out put", "max"})
      db.add({rec::field{name, fieldtype::real, 0, 0, 23}});
  }

  // The records of these lines, numbered from 1 as in a file.
  void load(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto parsed = parseformline(lines[i]);
      ASSERT_TRUE(std::holds_alternative<rec::record>(parsed)) << lines[i];
      auto& r = std::get<rec::record>(parsed);
      if (auto* f = std::get_if<rec::formula>(&r.kind)) f->line = static_cast<long>(i + 1);
      db.add(std::move(r));
    }
  }
  // "LINE:COLUMN: reason", or "" when the formulas compile.
  std::string refusal(const std::vector<std::string>& lines) {
    load(lines);
    const auto bad = compileformulas(db);
    if (!bad) return "";
    return std::to_string(bad->line) + ":" + std::to_string(bad->column) + ": " + bad->reason;
  }
  std::string shown(std::string_view name) {
    evaluateformulas(db);
    return calcvalue(db, clockface{}, name).value_or("<none>");
  }

  formdb db;
};

struct showncase {
  const char* formula;  // for T
  const char* expected;
  int error = 0;  // the run-time error instead
  std::vector<std::pair<const char*, const char*>> values = {};
  const char* other = nullptr;  // a formula for U
};

// Formulas as a form file writes them (\" for a quote) and what T shows.
const showncase showncases[] = {
    // Numbers as a typed text reads.
    {"42", "42"},
    {"007", "7"},
    {"1e3 + .5", "1000.5"},
    {"1E-3", "0.001"},
    {"5.", "5"},
    {"0.1 + 0.2", "0.3"},
    {"1 / 3", "0.33333333333"},
    {"123456789012", "1.2345678901E+11"},
    // Precedence and grouping.
    {"1 + 2 * 3", "7"},
    {"(1 + 2) * 3", "9"},
    {"10 - 4 - 3", "3"},
    {"24 / 4 / 2", "3"},
    {"2 ^ 3 ^ 2", "512"},
    {"(2 ^ 3) ^ 2", "64"},
    {"2 * 3 ^ 2", "18"},
    {"-2 ^ 2", "-4"},
    {"(-2) ^ 2", "4"},
    {"2 ^ -1", "0.5"},
    {"--3", "3"},
    {"-(1 + 2) * 2", "-6"},
    {"1-2", "-1"},
    {"  1  +2 ", "3"},
    // Powers.
    {"(-8) ^ 3", "-512"},
    {"3 ^ 2 - 9", "0"},
    {"2 ^ 0.5", "1.4142135624"},
    {"0 ^ 0", "1"},
    {"0 ^ 2.5", "0"},
    {"(-8) ^ (1 / 3)", ""},  // no real value: no result, blank
    {"0 ^ -1", ""},
    {"(-2) ^ 3", "-8"},
    {"3 ^ 2", "9"},
    // Beyond the range as the calculator's powers show it, or as pow gives it.
    {"10 ^ 400", "1.7976931349E+308"},
    {"0.5 ^ 2000", "0"},
    {"2 ^ -1074", "4.9406564584E-324"},
    {"10 ^ -400", "0"},
    {"(-10) ^ 401", "-1.7976931349E+308"},
    {"A ^ 0.5", "", 0, {{"A", "-1e400"}}},
    {"A ^ 0", "1", 0, {{"A", "1e400"}}},
    // The other operators keep their checks.
    {"2 ^ 1023 * 2", "", errors::arithmetic},
    {"10 ^ 400 + 1", "", errors::arithmetic},
    // Functions and the constant.
    {"sqrt(2)", "1.4142135624"},
    {"sqrt(-1)", ""},
    {"abs(-7.25)", "7.25"},
    {"exp(1)", "2.7182818285"},
    {"exp(1000)", "1.7976931349E+308"},  // as e ^ X shows an infinite result
    {"ln(exp(2))", "2"},
    {"ln(0)", ""},
    {"log(1000)", "3"},
    {"log(-5)", ""},
    {"sin(rad(30))", "0.5"},
    {"cos(pi)", "-1"},
    {"tan(rad(45))", "1"},
    {"deg(atan(1))", "45"},
    {"deg(pi)", "180"},
    {"pi", "3.1415926536"},
    // Fields: input texts, the calculator, the memory.
    {"A * B", "24", 0, {{"A", "6"}, {"B", "4"}}},
    {"A / B", "0.66666666667", 0, {{"A", "2"}, {"B", " 3  "}}},
    {"A / B", "", 0, {{"A", "2"}, {"B", "0"}}},
    {"A + 1", "", 0, {{"A", "abc"}}},
    {"A + B", "", 0, {{"A", "1"}}},
    {"0 * B", "", 0},  // a missing operand: no result even where it would not count
    {"\\\"Rate %\\\" * 2", "3", 0, {{"Rate %", "1.5"}}},
    {"Mult + 1", "25", 0, {{"FirstNo", "6"}, {"SecondNo", "4"}}},
    {"Quo * 2", "3", 0, {{"FirstNo", "6"}, {"SecondNo", "4"}}},
    {"Quo * 2", "", 0, {{"FirstNo", "6"}, {"SecondNo", "0"}}},  // Quo shows no result
    {"Memory + 1", "1", 0},
    {"Memory + 1", "3.5", 0, {{"Memory", "2.50"}}},
    {"FirstNo - 1", "5", 0, {{"FirstNo", "6"}}},
    // Formulas on formulas, in any order of their records.
    {"U * 2", "10", 0, {{"A", "4"}}, "A + 1"},
    {"U + 1", "", 0, {}, "1 / 0"},
    // Not-a-number is no result.
    {"sin(A)", "", 0, {{"A", "1e309"}}},
    {"cos(A)", "", 0, {{"A", "-1e309"}}},
    {"tan(A)", "", 0, {{"A", "1e309"}}},
    // A literal is the longest text that typing reads.
    {"1e", "1"},
    {"2E*3", "6"},
    {"1e+ + 1", "2"},
    {"5.e1", "50"},
    {"1e-", "1"},
    // round: halves away from zero, of the double's exact value.
    {"round(2.5)", "3"},
    {"round(-2.5)", "-3"},
    {"round(0.49999999999999994)", "0"},
    {"round(2.675, 2)", "2.67"},  // the double is just below 2.675
    {"round(-0.125, 2)", "-0.13"},
    {"round(0.125, 2)", "0.13"},
    {"round(1.005, 2)", "1"},
    {"round(9.995, 2)", "9.99"},
    {"round(1234.5678, 3)", "1234.568"},
    {"round(-1250, -2)", "-1300"},
    {"round(123.456, -1)", "120"},
    {"round(5e14, -15)", "1.E+15"},
    {"round(4.9e14, -15)", "0"},
    {"round(0.1 + 0.2, 15)", "0.3"},
    {"round(-0.001, 2)", "0"},
    {"round(2 ^ -1074, 15)", "0"},
    {"round(1e300, 2)", "1.E+300"},
    {"round(A, 2)", "1.7976931349E+308", 0, {{"A", "1e400"}}},
    {"round(1, 15)", "1"},
    {"round(1, 16)", ""},
    {"round(1, -16)", ""},
    {"round(1, 0.5)", ""},
    {"floor(-2.5)", "-3"},
    {"floor(2)", "2"},
    {"ceil(-2.5)", "-2"},
    {"ceil(0.1)", "1"},
    // min, max, mod.
    {"min(3)", "3"},
    {"min(3, 1, 2)", "1"},
    {"max(3, 1, 2)", "3"},
    {"max(-1, -2) * 2", "-2"},
    {"min(A, 1)", "", 0, {{"B", "1"}}},
    {"mod(7, 3)", "1"},
    {"mod(-7, 3)", "2"},
    {"mod(7, -3)", "-2"},
    {"mod(-7, -3)", "-1"},
    {"mod(5.5, 2)", "1.5"},
    {"mod(-6, 3)", "0"},
    {"mod(1e17, 3)", "1"},  // exact: 1e17 - 3 * floor(1e17 / 3) in doubles is 0
    {"mod(7, 0)", ""},
    {"mod(A, 2)", "", 0, {{"A", "1e400"}}},
    // asin and acos in radians, inside -1 to 1.
    {"asin(1)", "1.5707963268"},
    {"deg(asin(0.5))", "30"},
    {"acos(-1)", "3.1415926536"},
    {"acos(1)", "0"},
    {"asin(1.0000001)", ""},
    {"acos(-1.5)", ""},
    // Comparisons: 1 or 0, below + and -.
    {"1 < 2", "1"},
    {"2 < 1", "0"},
    {"1 = 1", "1"},
    {"1 <> 1", "0"},
    {"2 <= 2", "1"},
    {"3 >= 4", "0"},
    {"3 > 2", "1"},
    {"0 = -0", "1"},
    {"1 + 1 = 2", "1"},
    {"2 * 3 > 5 + 1", "0"},
    {"-1<0", "1"},
    {"(1 < 2) + 1", "2"},
    {"(3 < 2) < 1", "1"},
    {"A >= 0", "", 0},
    // if: only the branch taken is computed.
    {"if(1, 2, 3)", "2"},
    {"if(0, 2, 3)", "3"},
    {"if(0.5, 2, 3)", "2"},
    {"if(1, 2, 3) * 10", "20"},
    {"2 + if(0, 1, 2) ^ 2", "6"},
    {"if(A = 0, 1, 1 / A)", "1", 0, {{"A", "0"}}},
    {"if(A = 0, 1, 1 / A)", "0.25", 0, {{"A", "4"}}},
    {"if(1, 5, B)", "5", 0},              // unchosen, no result
    {"if(1, 5, 1e200 * 1e200)", "5", 0},  // unchosen, out of range
    {"if(0, 1 / 0, 7)", "7", 0},          // unchosen, zero divisor
    {"if(1, 1 / 0, 7)", "", 0},           // chosen, no result
    {"if(B, 1, 2)", "", 0},               // the choice without a value
    {"if(A > 0, if(A > 10, 3, 2), 1)", "2", 0, {{"A", "5"}}},
    {"if(A > 0, if(A > 10, 3, 2), 1)", "1", 0, {{"A", "-5"}}},
    {"min(if(0, 9, 4), if(1, 5, 6), 7)", "4"},
    // A name added to the language later still names a field.
    {"max * 2", "8", 0, {{"max", "4"}}},
    {"max(max, 5)", "5", 0, {{"max", "4"}}},
    // Out of range: the calculator's run-time errors for the same operations.
    {"A * B", "", errors::arithmetic, {{"A", "1e200"}, {"B", "1e200"}}},
    {"A + B", "", errors::arithmetic, {{"A", "1e308"}, {"B", "1e308"}}},
    {"A - 1", "", errors::arithmetic, {{"A", "1e400"}}},
    {"A / B", "", errors::division, {{"A", "1e300"}, {"B", "1e-300"}}},
    {"ln(A)", "", errors::logarithm, {{"A", "1e400"}}},
    {"log(A)", "", errors::logarithm, {{"A", "1e400"}}},
    {"Mult", "", errors::arithmetic, {{"FirstNo", "1e200"}, {"SecondNo", "1e200"}}},
};

TEST_F(Formulas, ShowTheirResultsAsTheCalculatorDoes) {
  for (const showncase& c : showncases) {
    formdb keep = db;
    for (const auto& [name, text] : c.values) db.recordvalue(name, text);
    std::vector<std::string> lines = {std::string("formula(\"T\",\"") + c.formula + "\")"};
    if (c.other) lines.push_back(std::string("formula(\"U\",\"") + c.other + "\")");
    const std::string refused = refusal(lines);
    ASSERT_EQ(refused, "") << c.formula;
    if (c.error) {
      try {
        evaluateformulas(db);
        ADD_FAILURE() << c.formula << ": no run-time error";
      } catch (const runerror& e) {
        EXPECT_EQ(e.number(), c.error) << c.formula;
      }
    } else {
      EXPECT_EQ(shown("T"), c.expected) << c.formula;
    }
    db = keep;
  }
}

TEST_F(Formulas, FollowTheirOperands) {
  load({"formula(\"T\",\"A * 2\")", "formula(\"U\",\"T + Memory\")"});
  ASSERT_FALSE(compileformulas(db));
  EXPECT_EQ(shown("T"), "");
  db.recordvalue("A", "2");
  EXPECT_EQ(shown("T"), "4");
  EXPECT_EQ(shown("U"), "4");
  db.removevalues("A");
  db.recordvalue("A", "2.5");
  db.recordvalue("Memory", "10");
  EXPECT_EQ(shown("T"), "5");
  EXPECT_EQ(shown("U"), "15");
  // A field without a formula still shows its own text.
  EXPECT_EQ(shown("A"), "2.5");
  EXPECT_EQ(shown("V"), "<none>");
}

// A formula without a result keeps why, naming the name that had no value:
// an input left empty, or a result (of the calculator or a formula) that has none.
TEST_F(Formulas, KeepWhyTheyHaveNoResult) {
  load({"formula(\"T\",\"1 / A\")", "formula(\"U\",\"T + 1\")",
        "formula(\"V\",\"\\\"Rate %\\\" * 2\")", "formula(\"Out put\",\"Quo + sqrt(B)\")"});
  ASSERT_FALSE(compileformulas(db));
  db.recordvalue("A", "0");
  db.recordvalue("B", "-1");
  db.recordvalue("FirstNo", "1");
  db.recordvalue("SecondNo", "2");
  evaluateformulas(db);
  const formulaprogram& p = *db.compiledformulas();
  const auto why = [&](std::string_view field) {
    const auto none = p.whynone(field);
    return none ? none->text : std::string("<has one>");
  };
  EXPECT_EQ(why("T"), "division by zero");
  EXPECT_EQ(why("U"), "T has no result");
  EXPECT_EQ(why("V"), "'Rate %' has no value");
  EXPECT_EQ(why("Out put"), "outside the domain of sqrt");
  EXPECT_EQ(p.whynone("V")->reason, formulanoresult::novalue);
  EXPECT_EQ(why("A"), "<has one>");  // no formula
  db.removevalues("A");
  db.recordvalue("A", "4");
  db.removevalues("B");
  db.recordvalue("B", "4");
  evaluateformulas(db);
  EXPECT_EQ(why("T"), "<has one>");
  EXPECT_EQ(why("Out put"), "<has one>");
  // A calculator result without one is named so.
  db.removevalues("SecondNo");
  evaluateformulas(db);
  EXPECT_EQ(why("Out put"), "Quo has no result");
}

// Enter stores the text the field shows, also where the formula reads the
// memory it replaces; on a field showing no result it stores nothing.
TEST_F(Formulas, EnterStoresWhatTheFieldShows) {
  load({"formula(\"T\",\"Memory * 2\")", "formula(\"U\",\"T + 1\")", "formula(\"V\",\"1 / A\")"});
  ASSERT_FALSE(compileformulas(db));
  db.recordvalue("Memory", "5");
  EXPECT_EQ(shown("T"), "10");
  EXPECT_EQ(fieldaction(db, "T"), actionresult::done);
  EXPECT_EQ(db.textof("Memory"), "10");
  EXPECT_EQ(shown("U"), "21");
  EXPECT_EQ(fieldaction(db, "U"), actionresult::done);
  EXPECT_EQ(db.textof("Memory"), "21");
  EXPECT_EQ(shown("V"), "");
  EXPECT_EQ(fieldaction(db, "V"), actionresult::refused);
  EXPECT_EQ(db.textof("Memory"), "21");
  db.recordvalue("A", "0");
  EXPECT_EQ(fieldaction(db, "V"), actionresult::refused);
  EXPECT_EQ(db.textof("Memory"), "21");
}

TEST_F(Formulas, AFormWithoutFormulasHasNoProgram) {
  EXPECT_FALSE(compileformulas(db));
  EXPECT_EQ(db.compiledformulas(), nullptr);
}

struct refused {
  std::vector<std::string> lines;
  const char* expected;  // "LINE:COLUMN: reason"
};

std::vector<refused> refusedcases() {
  const std::string deep = std::string(41, '(') + "1" + std::string(41, ')');
  std::string longtext = "1";
  while (longtext.size() < 1001) longtext += "+1";
  std::vector<std::string> many;
  for (int i = 0; i < 1001; ++i) many.push_back("formula(\"T" + std::to_string(i) + "\",\"1\")");
  return {
      {{"formula(\"T\",\"\")"}, "1:14: the formula is empty"},
      {{"formula(\"T\",\"   \")"}, "1:17: the formula is empty"},
      {{"formula(\"T\",\"1 +\")"}, "1:17: expected a number, a name or '(' at the end"},
      {{"formula(\"T\",\"1 2\")"}, "1:16: expected an operator"},
      {{"formula(\"T\",\"2x\")"}, "1:15: expected an operator"},
      {{"formula(\"T\",\"1.2.3\")"}, "1:17: expected an operator"},
      {{"formula(\"T\",\"(1\")"}, "1:16: expected ')'"},
      {{"formula(\"T\",\"(1 2)\")"}, "1:17: expected an operator or ')'"},
      {{"formula(\"T\",\"1)\")"}, "1:15: ')' without its '('"},
      {{"formula(\"T\",\"1 # 2\")"}, "1:16: unexpected character '#'"},
      {{"formula(\"T\",\"+1\")"}, "1:14: expected a number, a name or '('"},
      {{"formula(\"T\",\"1 * * 2\")"}, "1:18: expected a number, a name or '('"},
      {{"formula(\"T\",\"1, 2\")"}, "1:15: expected an operator"},
      {{"formula(\"T\",\"Nope + 1\")"}, "1:14: unknown name Nope"},
      {{"formula(\"T\",\"a\")"}, "1:14: unknown name a"},
      {{"formula(\"T\",\"1 + \\\"No pe\\\"\")"}, "1:18: unknown name 'No pe'"},
      {{"formula(\"T\",\"\\\"A\")"}, "1:14: name not closed"},
      {{"formula(\"T\",\"\\\"A\\\" +\")"}, "1:21: expected a number, a name or '(' at the end"},
      {{"formula(\"T\",\"\\\"\\\"\")"}, "1:14: empty name"},
      {{"formula(\"T\",\"foo(1)\")"}, "1:14: unknown function foo"},
      {{"formula(\"T\",\"2 * sqrt(1, 2)\")"}, "1:18: sqrt takes one argument"},
      {{"formula(\"T\",\"sqrt()\")"}, "1:14: sqrt takes one argument"},
      {{"formula(\"T\",\"sqrt 2\")"}, "1:14: expected '(' after sqrt"},
      {{"formula(\"T\",\"sin(1\")"}, "1:19: expected ')'"},
      // Comparisons do not chain; each function's count of arguments.
      {{"formula(\"T\",\"1 < 2 < 3\")"}, "1:20: comparisons do not chain"},
      {{"formula(\"T\",\"(1 = 2) = 3 = 4\")"}, "1:26: comparisons do not chain"},
      {{"formula(\"T\",\"1 == 1\")"}, "1:17: expected a number, a name or '('"},
      {{"formula(\"T\",\"1 =< 2\")"}, "1:17: expected a number, a name or '('"},
      {{"formula(\"T\",\"1 ! 2\")"}, "1:16: unexpected character '!'"},
      {{"formula(\"T\",\"if(1, 2)\")"}, "1:14: if takes three arguments"},
      {{"formula(\"T\",\"1 + if(1, 2, 3, 4)\")"}, "1:18: if takes three arguments"},
      {{"formula(\"T\",\"if()\")"}, "1:14: if takes three arguments"},
      {{"formula(\"T\",\"round()\")"}, "1:14: round takes one or two arguments"},
      {{"formula(\"T\",\"round(1, 2, 3)\")"}, "1:14: round takes one or two arguments"},
      {{"formula(\"T\",\"mod(1)\")"}, "1:14: mod takes two arguments"},
      {{"formula(\"T\",\"min()\")"}, "1:14: min takes one or more arguments"},
      {{"formula(\"T\",\"floor(1, 2)\")"}, "1:14: floor takes one argument"},
      {{"formula(\"T\",\"if(1 2, 3, 4)\")"}, "1:19: expected an operator, ',' or ')'"},
      {{"formula(\"T\",\"max(1,)\")"}, "1:20: expected a number, a name or '('"},
      {{"formula(\"T\",\"if(1, 2, 3\")"}, "1:24: expected ')'"},
      {{"formula(\"T\",\"floor\")"}, "1:14: unknown name 'floor'"},
      {{"formula(\"T\",\"1e- 1\")"}, "1:18: expected an operator"},
      {{"formula(\"T\",\"1e5x\")"}, "1:17: expected an operator"},
      // Names from the file reach a message only quoted, controls escaped.
      {{"formula(\"T\",\"\\\"\x1b[2J\\\"\")"}, "1:14: unknown name '\\x1b[2J'"},
      {{"formula(\"T\",\"date + 1\")"}, "1:14: the clock field date has no number"},
      {{"formula(\"Mult\",\"1\")"}, "1:10: Mult is a calculator field"},
      {{"formula(\"FirstNo\",\"1\")"}, "1:10: FirstNo is a calculator field"},
      {{"formula(\"Memory\",\"1\")"}, "1:10: Memory is a calculator field"},
      {{"formula(\"Nofield\",\"1\")"}, "1:10: no field record for Nofield"},
      {{"formula(\"T\",\"1\")", "formula(\"U\",\"2\")", "formula(\"T\",\"3\")"},
       "3:10: a second formula for T"},
      // The first refusal in file order counts.
      {{"formula(\"T\",\"1 +\")", "formula(\"Mult\",\"1\")"},
       "1:17: expected a number, a name or '(' at the end"},
      // Caps.
      {{"formula(\"T\",\"" + deep + "\")"}, "1:54: nested deeper than 40"},
      {{"formula(\"T\",\"" + std::string(41, '-') + "1\")"}, "1:54: nested deeper than 40"},
      {{"formula(\"T\",\"" + longtext + "\")"},
       "1:1014: the formula is longer than 1000 characters"},
      {many, "1001:10: more than 1000 formulas"},
      // Cycles, named from their first formula, at its read of the next.
      {{"formula(\"T\",\"1 + T\")"}, "1:18: the formula depends on itself: T -> T"},
      {{"formula(\"T\",\"U + 1\")", "formula(\"U\",\"2 * T\")"},
       "1:14: the formula depends on itself: T -> U -> T"},
      {{"formula(\"V\",\"A\")", "formula(\"T\",\"U + V\")",
        "formula(\"U\",\"V * \\\"Out put\\\"\")", "formula(\"Out put\",\"T\")"},
       "2:14: the formula depends on itself: T -> U -> 'Out put' -> T"},
  };
}

TEST_F(Formulas, AreRefusedAtLoadWithTheirPlace) {
  for (const refused& c : refusedcases()) {
    formdb keep = db;
    EXPECT_EQ(refusal(c.lines), c.expected) << c.lines.front().substr(0, 60);
    EXPECT_EQ(db.compiledformulas(), nullptr);
    db = keep;
  }
}

TEST_F(Formulas, NeedNoCapForALegalForm) {
  // At the caps: 1000 formulas, the deepest nesting, the longest text.
  std::vector<std::string> lines;
  for (int i = 0; i < 999; ++i) {
    const std::string name = "F" + std::to_string(i);
    db.add({rec::field{name, fieldtype::real, 0, 0, 23}});
    lines.push_back("formula(\"" + name + "\",\"" + (i == 0 ? "1" : "F" + std::to_string(i - 1)) +
                    " + 1\")");
  }
  std::string longtext = "1";
  while (longtext.size() < 999) longtext += "+1";
  lines.push_back("formula(\"T\",\"" + std::string(40, '(') + longtext.substr(0, 919) +
                  std::string(40, ')') + "\")");
  EXPECT_EQ(refusal(lines), "");
  EXPECT_EQ(shown("F998"), "1000");
  EXPECT_EQ(shown("T"), "460");
}

// An expression of numbers, operators and functions alone, as a command line
// gives one: compiled without a form, run on a stack of its own.
TEST(Expressions, NeedNoForm) {
  struct row {
    const char* text;
    const char* expected;  // the value as a result shows, or "at: reason"
  } rows[] = {
      {"if(2 > 1, round(pi, 2), 0) * 2", "6.28"},
      {"max(1, 2, 3) = 3", "1"},
      {"1 / 0", "no result"},
      {"1 + A", "4: unknown name A"},
      {"sqrt(2) + \"x y\"", "10: unknown name 'x y'"},
      {"1 < 2 < 3", "6: comparisons do not chain"},
  };
  for (const row& r : rows) {
    const auto compiled = compileexpression(r.text);
    std::string got;
    if (const auto* bad = std::get_if<formulaerror>(&compiled)) {
      got = std::to_string(bad->at) + ": " + bad->reason;
    } else {
      const auto value = runformula(std::get<compiledformula>(compiled));
      got = value ? std::string(formatreal(*value).view()) : "no result";
    }
    EXPECT_EQ(got, r.expected) << r.text;
  }
}

}  // namespace
}  // namespace quintaro
