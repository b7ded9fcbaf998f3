// Forms people write, through the real program: number formats (--eval,
// --raw, --json and the screen), text results, sums over ranges, the logic
// functions, constants, comments, notab, the fitting of a number result to
// its cells, and the warnings of --check.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calcform.h"
#include "harness.h"
#include "pipedrun.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

namespace fs = std::filesystem;

// The program without a terminal, in `dir`, its home and XDG folders there.
ran runin(const workdir& dir, const std::vector<std::string>& args) {
  const std::string home = dir.path().string();
  return runwithoutinput(QUINTARO_BINARY, args, dir.path(),
                         {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home,
                          "XDG_CONFIG_HOME=" + home + "/config",
                          "XDG_STATE_HOME=" + home + "/state", "LC_ALL=C.UTF-8"});
}

// The line NAME<TAB>TEXT of --eval's output, or "(none)".
std::string lineof(const std::string& out, const std::string& name) {
  const std::size_t at = out.find(name + "\t");
  if (at == std::string::npos || (at > 0 && out[at - 1] != '\n')) return "(none)";
  const std::size_t from = at + name.size() + 1;
  return out.substr(from, out.find('\n', from) - from);
}

TEST(writingforms, EachFormatCodeAtItsEdges) {
  struct row {
    const char* x;
    const char* code;  // as the form file writes it
    const char* want;  // UTF-8, as --eval prints it
  };
  const row rows[] = {
      {"1.005", "0.00", "1.01"},  // the shown digits round, half away from zero
      {"-1.005", "0.00", "-1.01"},
      {"2.5", "0", "3"},
      {"-2.5", "0", "-3"},
      {"0", "0.00", "0.00"},
      {"-0.001", "0.00", "0.00"},
      {"999", "#,##0.00", "999.00"},
      {"1000", "#,##0.00", "1,000.00"},
      {"-1234567.891", "#,##0.00", "-1,234,567.89"},
      {"0.256", "0%", "26%"},
      {"0.0525", "0.0%", "5.3%"},
      {"123456", "0.00E+00", "1.23E+05"},
      {"0.000123", "0.00E+00", "1.23E-04"},
      {"1234.5", "£ #,##0.00", "£ 1,234.50"},
      {"-3.25", "£ #,##0.00", "-£ 3.25"},
      {"21.04", "0.0 °C", "21.0 °C"},
      {"5", "\\\\0 0", "0 5"},  // a backslash quotes a code character
      // Longer than the field's 6 cells: --eval prints it whole.
      {"1234567.5", "#,##0.00", "1,234,567.50"},
  };
  workdir dir;
  for (const row& r : rows) {
    dir.writeform(std::string("windowsize(3,40)\n"
                              "field(\"X\",real,0,0,20)\n"
                              "field(\"F\",real,1,0,6)\n"
                              "formula(\"F\",\"X\")\n"
                              "format(\"F\",\"") +
                  r.code + "\")\n");
    const ran got = runin(dir, {"--eval", "QUINTARO.FMT", std::string("X=") + r.x});
    EXPECT_EQ(got.status, 0) << r.code << ": " << got.err;
    EXPECT_EQ(lineof(got.out, "F"), r.want) << r.x << " as " << r.code;
    // --raw prints the value, the format aside.
    const ran raw = runin(dir, {"--eval", "QUINTARO.FMT", "--raw", std::string("X=") + r.x});
    EXPECT_EQ(lineof(raw.out, "F"), lineof(raw.out, "X")) << r.x << " as " << r.code;
  }
  const ran json = runin(dir, {"--eval", "QUINTARO.FMT", "--json", "X=1234567.5"});
  EXPECT_EQ(json.out, "{\"X\": \"1234567.5\", \"F\": \"1,234,567.50\"}\n");
}

TEST(writingforms, AFormatOnlyForAResult) {
  struct row {
    const char* records;
    const char* err;
  };
  const row rows[] = {
      {"format(\"X\",\"0.00\")", "QUINTARO.FMT:4:9: X is no result field"},
      {"format(\"Nope\",\"0.00\")", "QUINTARO.FMT:4:9: no field record for Nope"},
      {"format(\"F\",\"none\")", "QUINTARO.FMT:4:13: the format has no digit place (0 or #)"},
      {"format(\"F\",\"0\")\nformat(\"F\",\"0.0\")", "QUINTARO.FMT:5:9: a second format for F"},
  };
  workdir dir;
  for (const row& r : rows) {
    dir.writeform(std::string("windowsize(3,40)\nfield(\"X\",real,0,0,20)\n"
                              "field(\"F\",real,1,0,6)\nformula(\"F\",\"X\")\n") +
                  r.records + "\n");
    // The records' lines: the formula is line 4, so a format is line 5 on.
    const ran got = runin(dir, {"--check", "QUINTARO.FMT"});
    std::string want = r.err;
    want.replace(want.find(':') + 1, 1,
                 std::to_string(std::stoi(want.substr(want.find(':') + 1)) + 1));
    EXPECT_EQ(got.status, 2) << r.records;
    EXPECT_EQ(got.err, "quintaro: " + want + "\n") << r.records;
  }
}

// The texts, ranges and functions: each row one formula of the field R (a
// text field) or N (a number field) over the inputs A, B, C (numbers), T (a
// text) and D (a number), in that order on the form.
TEST(writingforms, TextsRangesAndTheNewFunctions) {
  struct row {
    const char* field;
    const char* formula;
    std::vector<std::string> set;
    const char* want;
  };
  const row rows[] = {
      {"R", "'Offer A is cheaper'", {}, "Offer A is cheaper"},
      {"R", "if(A<B, 'A', 'B') & ' by ' & abs(A-B)", {"A=3", "B=5.5"}, "A by 2.5"},
      {"R", "T & ': ' & A", {"A=007", "T=x"}, "x: 007"},  // a field joined: its shown text
      {"R", "'v' & A*2", {"A=007"}, "v14"},               // a computed number: its text
      {"R", "'[' & T & ']'", {}, "[]"},
      {"R", "choose(A, 'one', 'two', 'three')", {"A=2"}, "two"},
      {"R", "A * 2", {"A=4"}, "8"},                           // a number on a text field, as ever
      {"N", "sum(A:D)", {"A=1", "B=2", "D=4", "T=99"}, "7"},  // empty and text fields left out
      {"N", "sum(A:D)", {}, "0"},
      {"N", "sum(D:A)", {"A=1", "D=4"}, "5"},
      {"N", "count(A:D)", {"A=1", "C=0"}, "2"},
      {"N", "average(A:D)", {"A=1", "B=2"}, "1.5"},
      {"N", "average(A:D)", {}, ""},
      {"N", "min(A:D)", {"B=-2", "C=7"}, "-2"},
      {"N", "max(A:D, 10)", {"B=-2", "C=7"}, "10"},
      {"N", "min(A, B)", {"A=1"}, ""},  // plain arguments keep their rule
      {"N", "sum(A, B, 1)", {"A=1"}, "2"},
      {"N", "count(A, B, C)", {"C=5"}, "1"},
      {"N", "and(A>1, B>1)", {"A=2", "B=3"}, "1"},
      {"N", "and(A>1, B>1)", {"A=2", "B=0"}, "0"},
      {"N", "or(A>1, B>1)", {"A=0", "B=3"}, "1"},
      {"N", "not(A)", {"A=0"}, "1"},
      {"N", "isblank(A) + 2 * isblank(B)", {"A=1"}, "2"},
      {"N", "choose(A, 10, 20, 30)", {"A=3"}, "30"},
      {"N", "choose(A, 10, 20, 30)", {"A=4"}, ""},
      {"N", "choose(A, 10, 20, 30)", {"A=1.5"}, ""},
      {"N", "choose(A, 10, 1/0)", {"A=1"}, "10"},  // only the choice taken is computed
      {"N", "if(A > 0, A, blank())", {"A=-1"}, ""},
      {"N", "if(A > 0, A, blank())", {"A=2"}, "2"},
      {"N", "sum(A:B) + R", {"A=1"}, ""},  // R shows no number
  };
  workdir dir;
  for (const row& r : rows) {
    std::string form =
        "windowsize(8,40)\n"
        "field(\"A\",real,0,0,8)\nfield(\"B\",real,1,0,8)\nfield(\"C\",real,2,0,8)\n"
        "field(\"T\",str,3,0,8)\nfield(\"D\",real,4,0,8)\n"
        "field(\"R\",str,5,0,30)\nfield(\"N\",real,6,0,12)\n";
    std::string text = r.formula;
    for (std::size_t at = 0; (at = text.find('"', at)) != std::string::npos; at += 2)
      text.insert(at, "\\");
    form += std::string("formula(\"") + r.field + "\",\"" + text + "\")\n";
    if (std::string(r.field) == "N") form += "formula(\"R\",\"'x'\")\n";
    dir.writeform(form);
    std::vector<std::string> args = {"--eval", "QUINTARO.FMT"};
    args.insert(args.end(), r.set.begin(), r.set.end());
    const ran got = runin(dir, args);
    EXPECT_EQ(got.status, 0) << r.formula << ": " << got.err;
    EXPECT_EQ(lineof(got.out, r.field), r.want) << r.formula;
  }
}

// A range runs over field records in file order: a name's second record
// counts where it stands (with its name's value), and a range's ends are
// the first records of their names.
TEST(writingforms, ARangeRunsOverTheFileOrder) {
  workdir dir;
  dir.writeform(
      "windowsize(8,40)\nfield(\"A\",real,0,0,8)\nfield(\"B\",real,1,0,8)\n"
      "field(\"A\",real,2,0,8)\nfield(\"C\",real,3,0,8)\nfield(\"S\",real,4,0,8)\n"
      "field(\"U\",real,5,0,8)\n"
      "formula(\"S\",\"sum(B:C)\")\nformula(\"U\",\"sum(A:B)\")\n");
  const ran got = runin(dir, {"--eval", "QUINTARO.FMT", "A=100", "B=2", "C=3"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(lineof(got.out, "S"), "105");  // B, the second A, C
  EXPECT_EQ(lineof(got.out, "U"), "102");  // the first A, B
}

// The ranges of a form read at most 100000 fields in all.
TEST(writingforms, RangesAreBoundedInAll) {
  workdir dir;
  std::string form = "windowsize(8,40)\n";
  for (int i = 0; i < 400; ++i) form += "field(\"F" + std::to_string(i) + "\",real,0,0,1)\n";
  for (int i = 0; i < 251; ++i) {
    const std::string s = "S" + std::to_string(i);
    form += "field(\"" + s + "\",real,1,0,1)\nformula(\"" + s + "\",\"sum(F0:F399)\")\n";
  }
  dir.writeform(form);
  const ran got = runin(dir, {"--check", "QUINTARO.FMT"});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.err, "quintaro: QUINTARO.FMT:903:21: the ranges read more than 100000 fields\n");
  // 250 of them are within the bound.
  form.erase(form.rfind("field("));
  dir.writeform(form);
  EXPECT_EQ(runin(dir, {"--check", "QUINTARO.FMT"}).status, 0);
}

TEST(writingforms, FormulasRefusedAtLoad) {
  struct row {
    const char* record;
    const char* err;  // after "QUINTARO.FMT:4:"
  };
  const row rows[] = {
      {"formula(\"N\",\"'a' & A\")", "14: a text formula for the number field N"},
      {"formula(\"N\",\"1 + 'a'\")", "18: a text where a number is needed"},
      {"formula(\"R\",\"if(A, 1, 'a')\")", "23: the choices of if are all numbers or all texts"},
      {"formula(\"N\",\"A:B\")",
       "14: a range stands only as an argument of sum, count, average, min or max"},
      {"formula(\"N\",\"sum(A:N)\")", "20: the formula depends on itself: N -> N"},
      {"formula(\"N\",\"sum(A:Z)\")", "20: unknown name Z"},
      {"formula(\"N\",\"blank(1)\")", "14: blank takes no arguments"},
      {"formula(\"N\",\"isblank(1)\")", "22: isblank takes a field's name"},
      {"formula(\"R\",\"'open\")", "14: text not closed"},
      {"const(\"A\",\"1\")", "8: A names a field"},
      {"const(\"k\",\"A\")", "12: a constant reads only earlier constants, not A"},
      {"const(\"k\",\"1e308*10\")", "12: the constant's value is out of range"},
  };
  workdir dir;
  for (const row& r : rows) {
    dir.writeform(std::string("windowsize(8,40)\nfield(\"A\",real,0,0,8)\n"
                              "field(\"R\",str,5,0,30)\nfield(\"N\",real,6,0,12)\n") +
                  r.record + "\n");
    const ran got = runin(dir, {"--check", "QUINTARO.FMT"});
    EXPECT_EQ(got.status, 2) << r.record;
    EXPECT_EQ(got.err, std::string("quintaro: QUINTARO.FMT:5:") + r.err + "\n") << r.record;
  }
}

TEST(writingforms, ConstantsAndComments) {
  workdir dir;
  dir.writeform(
      "# a loan in months\n"
      "\n"
      "windowsize(3,40)\n"
      "   # indented too\n"
      "const(\"years\",\"10\")\n"
      "const(\"months\",\"years * 12\")\n"
      "const(\"none\",\"1/0\")\n"
      "field(\"X\",real,0,0,10)\n"
      "\t\n"
      "field(\"M\",real,1,0,10)\n"
      "field(\"E\",real,2,0,10)\n"
      "formula(\"M\",\"months * X\")\n"
      "formula(\"E\",\"if(isblank(none), -1, none)\")\n");
  const ran got = runin(dir, {"--eval", "QUINTARO.FMT", "X=2"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, "X\t2\nM\t240\nE\t-1\n");
  // A constant is no field: it cannot be set.
  const ran set = runin(dir, {"--eval", "QUINTARO.FMT", "years=3"});
  EXPECT_EQ(set.status, 2);
  EXPECT_EQ(set.err, "quintaro: QUINTARO.FMT: no field 'years'\n");
}

TEST(writingforms, CheckWarnsOfLayoutsThatCannotWork) {
  workdir dir;
  dir.writeform(
      "windowsize(8,40)\n"
      "field(\"A\",real,0,0,8)\n"
      "field(\"Zero\",real,1,0,0)\n"
      "field(\"B\",real,2,0,8)\n"
      "field(\"C\",real,2,5,8)\n"
      "field(\"R\",real,3,0,8)\n"
      "formula(\"R\",\"A\")\n"
      "txtfield(3,6,5,\"label\")\n"
      "value(\"A\",\"abc\")\n"
      "value(\"Nobody\",\"1\")\n"
      "value(\"B\",\"123456789\")\n"
      "value(\"Memory\",\"5\")\n"
      "notab(\"Ghost\")\n");
  const std::string want =
      "quintaro: QUINTARO.FMT:3: warning: field 'Zero' has no cells\n"
      "quintaro: QUINTARO.FMT:5: warning: field 'C' shares cells with field 'B' (line 4)\n"
      "quintaro: QUINTARO.FMT:8: warning: the fixed text lies over the cells of the result 'R' "
      "(line 6)\n"
      "quintaro: QUINTARO.FMT:9: warning: the value for 'A' is refused by its field's type: the "
      "form starts stuck in that field\n"
      "quintaro: QUINTARO.FMT:10: warning: the value for 'Nobody' names no field\n"
      "quintaro: QUINTARO.FMT:11: warning: the value for 'B' is longer than its field (9 "
      "characters, 8 cells)\n"
      "quintaro: QUINTARO.FMT:13: warning: notab names no field: 'Ghost'\n";
  const ran got = runin(dir, {"--check", "QUINTARO.FMT"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, want);
  const ran strict = runin(dir, {"--check", "QUINTARO.FMT", "--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, want);
  // A form without faults warns of nothing, strict or not.
  dir.writeform("windowsize(3,40)\nfield(\"A\",real,0,0,8)\ntxtfield(1,0,5,\"label\")\n");
  const ran clean = runin(dir, {"--check", "QUINTARO.FMT", "--strict"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err, "");
  struct misplacedrow {
    std::vector<std::string> args;
    const char* err;
  };
  const misplacedrow misplaced[] = {
      {{"--eval", "QUINTARO.FMT", "--strict"}, "option '--strict' goes only with '--check'"},
      {{"--check", "QUINTARO.FMT", "--raw"}, "option '--raw' goes only with '--eval'"},
      {{"--eval", "QUINTARO.FMT", "--raw", "--json"},
       "options '--raw' and '--json' cannot be combined"},
  };
  for (const misplacedrow& m : misplaced) {
    const ran refused = runin(dir, m.args);
    EXPECT_EQ(refused.status, 2) << m.err;
    EXPECT_EQ(refused.err, std::string("quintaro: ") + m.err +
                               "\nTry 'quintaro --help' for more information.\n");
  }
}

// On the screen: a number result longer than its cells keeps its value, on
// a calculator field and on formula fields, formatted or not; a typed input
// keeps what was typed; the first tab stop is active at start, and Tab,
// Shift-Tab and Home pass over notab fields.
TEST(writingforms, TheScreenFitsNumbersAndTabPassesOverNotab) {
  scratchdir dir;
  dir.writeform(
      "windowsize(6,40)\n"
      "field(\"Note\",str,0,30,6)\n"
      "field(\"FirstNo\",real,0,0,10)\n"
      "field(\"Side\",real,0,20,6)\n"
      "field(\"SecondNo\",real,1,0,10)\n"
      "field(\"Mult\",real,2,0,10)\n"
      "field(\"Third\",real,3,0,6)\n"
      "field(\"Money\",real,4,0,6)\n"
      "field(\"Cut\",real,5,0,6)\n"
      "field(\"Last\",real,6,0,6)\n"
      "field(\"Pct\",real,5,20,6)\n"
      "formula(\"Pct\",\"FirstNo / 1e7\")\n"
      "format(\"Pct\",\"0.0%\")\n"
      "notab(\"Pct\")\n"
      "formula(\"Third\",\"FirstNo/3\")\n"
      "formula(\"Money\",\"FirstNo\")\n"
      "format(\"Money\",\"#,##0.00\")\n"
      "formula(\"Cut\",\"FirstNo * 1e9\")\n"
      "notab(\"Note\")\nnotab(\"Side\")\nnotab(\"Mult\")\nnotab(\"Third\")\n"
      "notab(\"Money\")\nnotab(\"Cut\")\n");
  launch how = calculator(dir);
  formsized(how, 6, 40);
  ptysession t(how);
  const auto at = [&](int row, int col, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
      const char32_t c = t.cellat(row + 1, col + 1 + k).ch();
      s += c == U'\0' ? ' ' : c < 128 ? static_cast<char>(c) : '?';
    }
    return s;
  };
  ASSERT_TRUE(t.waituntil([&] { return at(2, 0, 10) == "0         "; }, patience)) << t.dump();
  t.send("123456\t999999999\t7");
  ASSERT_TRUE(t.waituntil([&] { return at(6, 0, 6) == "7     "; }, patience)) << t.dump();
  EXPECT_EQ(at(0, 0, 10), "123456    ");  // typed, kept
  EXPECT_EQ(at(0, 30, 6), "      ");      // Note was not active at start
  EXPECT_EQ(at(1, 0, 10), "999999999 ");
  EXPECT_EQ(at(2, 0, 10), "1.2346E+14");  // 1.23455999877E+14
  EXPECT_EQ(at(3, 0, 6), "41152 ");
  EXPECT_EQ(at(4, 0, 6), "######");   // 123,456.00 has no room
  EXPECT_EQ(at(5, 0, 6), "1E+14 ");   // 1.23456E+14 at its best in 6 cells
  EXPECT_EQ(at(5, 20, 6), "  1.2%");  // a format that fits: at the right
  // Shift-Tab from Last walks back over the results to SecondNo; Home goes
  // to FirstNo, not to Note before it.
  t.presskey(VTERM_KEY_TAB, VTERM_MOD_SHIFT);
  t.send("2");
  ASSERT_TRUE(t.waituntil([&] { return at(2, 0, 10) == "3.7037E+13"; }, patience)) << t.dump();
  t.presskey(VTERM_KEY_HOME);
  t.send("9");
  ASSERT_TRUE(t.waituntil([&] { return at(3, 0, 6) == "307819"; }, patience)) << t.dump();
  EXPECT_EQ(at(0, 30, 6), "      ");
  EXPECT_EQ(at(5, 20, 6), "  9.2%");
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

}  // namespace
}  // namespace quintaro::e2e
