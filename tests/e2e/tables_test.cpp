// Tables and plots from the shell: --eval sweeps in their three formats,
// --plot of expressions and of a form's fields in the terminal and as SVG,
// and the shell's outputs on descriptors that take their time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pipedrun.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

namespace fs = std::filesystem;

// The loan of the examples with plain numbers, whatever formats the shipped one gains.
const std::string loan = (e2eformsdir / "plainloan.fmt").string();

// Returns only after finish(), so each call is one complete run whose out, err and status can be
// compared. Entries of env are NAME=value strings, such as "LC_ALL=C".
ran quintaro(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  return pipedrun(args, {.locale = "", .env = env}).finish();
}

// A plain --eval's value of one field.
std::string plainvalue(const std::vector<std::string>& settings, const std::string& field) {
  // Without --fields a plain --eval writes one line per field: name, tab, value.
  std::vector<std::string> args = {"--eval", loan};
  args.insert(args.end(), settings.begin(), settings.end());
  const std::string out = quintaro(args).out;
  // The tab keeps a name from matching as the start of a longer one. The field must be in the
  // output. For "Payment\t859.72\n" at offset 0 the value starts at 8 and runs 14 - 0 - 7 - 1 = 6
  // characters up to the newline.
  const std::size_t at = out.find(field + "\t");
  return out.substr(at + field.size() + 1, out.find('\n', at) - at - field.size() - 1);
}

// The swept field makes the first column and the computed fields follow. Inputs held fixed, here
// Principal and Years, get no column unless --fields names them. CSV lines end in CR LF, the
// tab-separated ones in LF alone, and JSON gives each value as a string.
TEST(quintarotables, ASweepIsATableInEachFormat) {
  const std::vector<std::string> sweep = {"--eval", loan, "Principal=200000", "Years=30",
                                          "Rate=4:5:0.5"};
  // Each case appends its options to the same sweep, so the numbers must agree between formats and
  // only the layout or the choice of columns differs.
  struct row {
    std::vector<std::string> more;
    const char* out;
  } rows[] = {
      {{},
       "Rate\tMonths\tPayment\tTotal\tInterest\n"
       "4\t360\t954.83\t343738.8\t143738.8\n"
       "4.5\t360\t1013.37\t364813.2\t164813.2\n"
       "5\t360\t1073.64\t386510.4\t186510.4\n"},
      {{"--csv"},
       "Rate,Months,Payment,Total,Interest\r\n"
       "4,360,954.83,343738.8,143738.8\r\n"
       "4.5,360,1013.37,364813.2,164813.2\r\n"
       "5,360,1073.64,386510.4,186510.4\r\n"},
      {{"--json"},
       "[\n"
       "{\"Rate\": \"4\", \"Months\": \"360\", \"Payment\": \"954.83\", \"Total\": \"343738.8\", "
       "\"Interest\": \"143738.8\"},\n"
       "{\"Rate\": \"4.5\", \"Months\": \"360\", \"Payment\": \"1013.37\", \"Total\": "
       "\"364813.2\", \"Interest\": \"164813.2\"},\n"
       "{\"Rate\": \"5\", \"Months\": \"360\", \"Payment\": \"1073.64\", \"Total\": \"386510.4\", "
       "\"Interest\": \"186510.4\"}\n"
       "]\n"},
      {{"--fields", "Interest,Payment"},
       "Rate\tInterest\tPayment\n4\t143738.8\t954.83\n4.5\t164813.2\t1013.37\n"
       "5\t186510.4\t1073.64\n"},
      // A swept field named again stays first.
      {{"--fields=Payment,Rate"}, "Rate\tPayment\n4\t954.83\n4.5\t1013.37\n5\t1073.64\n"},
  };
  for (const row& r : rows) {
    std::vector<std::string> args = sweep;
    args.insert(args.end(), r.more.begin(), r.more.end());
    // With nothing appended, args.back() in the failure messages is the sweep itself,
    // "Rate=4:5:0.5"; otherwise it is the last option text.
    const ran got = quintaro(args);
    EXPECT_EQ(got.out, r.out) << args.back();
    EXPECT_EQ(got.err, "") << args.back();
    EXPECT_EQ(got.status, 0) << args.back();
  }
  // FROM:TO/COUNT spreads COUNT values evenly.
  EXPECT_EQ(quintaro({"--eval", loan, "Principal=200000", "Years=30", "Rate=4:5/3", "--fields",
                      "Payment"})
                .out,
            "Rate\tPayment\n4\t954.83\n4.5\t1013.37\n5\t1073.64\n");
  // Row k is a plain --eval with value k, binary fractions and all.
  const ran table = quintaro(
      {"--eval", loan, "Principal=1000", "Years=2", "Rate=0:1:0.1", "--fields", "Payment"});
  std::istringstream lines(table.out);
  std::string line;
  // The heading must be taken off first, or the loop below would count it as row 0.
  std::getline(lines, line);
  EXPECT_EQ(line, "Rate\tPayment");
  // count is the row's number and also its rate in tenths: row 3 must print "0.3". The two ends
  // are written "0" and "1", without a decimal part.
  int count = 0;
  while (std::getline(lines, line)) {
    const std::string rate = line.substr(0, line.find('\t'));
    EXPECT_EQ(rate, count == 0 ? "0" : count == 10 ? "1" : "0." + std::to_string(count));
    // The printed rate is fed back as a setting. A sweep that merely added 0.1 three times would
    // compute with 0.30000000000000004, so a row has to use the value that its own text stands
    // for.
    EXPECT_EQ(line.substr(line.find('\t') + 1),
              plainvalue({"Principal=1000", "Years=2", "Rate=" + rate}, "Payment"));
    ++count;
  }
  // From 0 to 1 in steps of 0.1 there are 11 values, both ends included. The count also keeps an
  // empty table from passing, since the loop would then check nothing.
  EXPECT_EQ(count, 11);
}

// The first sweep on the command line is the outer one: Years stays at 10 while Rate takes 0 and
// 6, then goes to 20. At rate 0 the payment is the principal over the months, 120000 / 120 = 1000.
TEST(quintarotables, TwoSweepsGiveTheirProductTheLastMovingFastest) {
  const ran got = quintaro({"--eval", loan, "Principal=120000", "Years=10:20:10", "Rate=0:6:6",
                            "--csv", "--fields", "Payment"});
  EXPECT_EQ(got.out,
            "Years,Rate,Payment\r\n10,0,1000\r\n10,6,1332.25\r\n20,0,500\r\n20,6,859.72\r\n");
  EXPECT_EQ(got.status, 0) << got.err;
  // The table's last row must equal the single evaluation with the same settings.
  EXPECT_EQ(plainvalue({"Principal=120000", "Years=20", "Rate=6"}, "Payment"), "859.72");
}

// Two years times three rates give six rows. Rate is the inner sweep and fails at its first value,
// so the rows named are 1 and 4. "Years=1:2" has no STEP and moves by 1.
TEST(quintarotables, RowsWithoutAResultGoOnEmptyAndAreNamedOnce) {
  // Rate -1200 makes the monthly factor 0: zero to a negative power.
  const ran got = quintaro({"--eval", loan, "Principal=1000", "Years=1:2", "Rate=-1200:1200:1200",
                            "--fields", "Payment"});
  EXPECT_EQ(got.out,
            "Years\tRate\tPayment\n1\t-1200\t\n1\t0\t83.33\n1\t1200\t1000.24\n"
            "2\t-1200\t\n2\t0\t41.67\n2\t1200\t1000\n");
  // Rows are counted from 1 without the heading. The message lists each failing row but quotes the
  // reason of the first one only.
  EXPECT_EQ(got.err, "quintaro: " + loan +
                         ": rows 1, 4 without a result or with an error (the first: row 1, field "
                         "'Payment': no result: zero to a negative power)\n");
  // A missing result leaves the status at 0; an arithmetic overflow, tested further down, does
  // not.
  EXPECT_EQ(got.status, 0);
  // The sweep passes through 0 years and so through 0 months, where the division fails. The rows
  // on both sides still have their values, and the message says "row" for a single one.
  const ran zero =
      quintaro({"--eval", loan, "Principal=1000", "Years=-1:1", "Rate=5", "--fields", "Payment"});
  EXPECT_EQ(zero.out, "Years\tPayment\n-1\t-81.44\n0\t\n1\t85.61\n");
  EXPECT_EQ(zero.err, "quintaro: " + loan +
                          ": row 2 without a result or with an error (the first: row 2, field "
                          "'Payment': no result: division by zero)\n");
  EXPECT_EQ(zero.status, 0);
  // An input left empty is the user's to fill: its fields are empty without a word.
  const ran empty = quintaro({"--eval", loan, "Years=1:2", "--fields", "Payment"});
  // Principal and Rate are not set here, so Payment cannot be computed in either row.
  EXPECT_EQ(empty.out, "Years\tPayment\n1\t\n2\t\n");
  EXPECT_EQ(empty.err, "");
}

TEST(quintarotables, RefusesASweepAsAPlainEvalRefusesItsValue) {
  workdir dir;
  // The last number of a field is its width: N holds 3 characters, X 4, T 9 and Y 10. Y has a
  // formula, which makes it an output that no setting may touch.
  dir.writeform(
      "windowsize(4,40)\n"
      "field(\"N\",int,1,2,3)\n"
      "field(\"X\",real,2,2,4)\n"
      "field(\"T\",str,3,2,9)\n"
      "field(\"Y\",real,3,20,10)\n"
      "formula(\"Y\",\"N * X\")\n");
  const std::string form = (dir.path() / "QUINTARO.FMT").string();
  // Every case must fail with exactly one message. The first setting serves as the label in
  // failure messages.
  struct row {
    std::vector<std::string> settings;
    std::string err;  // after "quintaro: FORM: "
  } rows[] = {
      {{"N=1:2:0.5"}, "field 'N' takes a whole number from -32767 to 32767, not '1.5'"},
      {{"N=998:1000"}, "field 'N' holds 3 characters, not 4"},
      {{"X=0:1:0.125"}, "field 'X' holds 4 characters, not 5"},
      {{"X=0:1:0"}, "the sweep 0:1:0 has a STEP of 0"},
      {{"X=0:1:-1"}, "the sweep 0:1:-1 steps away from its end"},
      {{"X=0:1/0"}, "the sweep 0:1/0 needs a whole COUNT from 1"},
      {{"X=0:1/1.5"}, "the sweep 0:1/1.5 needs a whole COUNT from 1"},
      {{"X=0:1e9"}, "the sweep 0:1e9 has more than 100000000 values"},
      {{"N=1:2", "X=1:2", "X=3:4"}, "at most two sweeps make a table"},
      {{"Y=1:2"}, "field 'Y' is computed and cannot be set"},
      {{"X=1:2", "X=1:2"}, "field 'X' is swept twice"},
      {{"N=1:2", "--fields", "Z"}, "no field 'Z'"},
  };
  // The faulty value need not be the first: 1:2:0.5 fails at its second value, 1.5, and 998:1000
  // at its third, which needs four characters. 0:1:0.125 fails because "0.125" has five characters
  // and X holds four.
  for (const row& r : rows) {
    std::vector<std::string> args = {"--eval", form};
    args.insert(args.end(), r.settings.begin(), r.settings.end());
    const ran got = quintaro(args);
    EXPECT_EQ(got.err, "quintaro: " + form + ": " + r.err + "\n") << r.settings[0];
    // The whole sweep is refused before any row is written. For 998:1000 not even the heading or
    // the rows for 998 and 999 may appear.
    EXPECT_EQ(got.out, "") << r.settings[0];
    EXPECT_EQ(got.status, 2) << r.settings[0];
  }
  // A text field takes the text as it stands; a value that is no sweep is a value.
  const ran text = quintaro({"--eval", form, "T=1:2", "N=2", "X=1:3", "--fields", "T,Y"});
  // T keeps "1:2" as text, so X is the only sweep and leads the table although --fields does not
  // name it. With N = 2, Y runs 2, 4, 6.
  EXPECT_EQ(text.out, "X\tT\tY\n1\t1:2\t2\n2\t1:2\t4\n3\t1:2\t6\n");
  // "1:a" has no number behind the colon, so it is taken as a plain value and the field's own
  // number check refuses it.
  const ran odd = quintaro({"--eval", form, "X=1:a"});
  EXPECT_EQ(odd.err, "quintaro: " + form + ": field 'X' takes a number, not '1:a'\n");
}

// Two kinds of failure are kept apart: a formula without a result leaves its field empty, while a
// result too large for a double is a run-time error.
TEST(quintarotables, OneEvalSaysWhyAndRefusesWhatIsNotFinite) {
  workdir dir;
  dir.writeform(
      "windowsize(3,40)\n"
      "field(\"X\",real,1,2,10)\n"
      "field(\"R\",real,2,2,20)\n"
      "field(\"E\",real,3,2,20)\n"
      "formula(\"R\",\"sqrt(X)\")\n"
      "formula(\"E\",\"exp(X)\")\n");
  const std::string form = (dir.path() / "QUINTARO.FMT").string();
  const ran why = quintaro({"--eval", form, "X=-4"});
  // The failing root does not stop the other formula: E still shows exp(-4).
  EXPECT_EQ(why.out, "X\t-4\nR\t\nE\t0.018315638889\n");
  EXPECT_EQ(why.err, "quintaro: " + form + ": field 'R': no result: outside the domain of sqrt\n");
  EXPECT_EQ(why.status, 0);
  const ran infinite = quintaro({"--eval", form, "X=1000"});
  // exp(1000) is far beyond the largest double, about 1.8E+308. The run-time error ends a plain
  // --eval with no output at all, not even the value of X.
  EXPECT_EQ(infinite.out, "");
  EXPECT_EQ(infinite.err, "quintaro: Run-time error 1023: Arithmetic result out of range\n");
  EXPECT_EQ(infinite.status, 1);
  // In a table the same is an empty cell, and the status says a row had an error.
  const ran table = quintaro({"--eval", form, "X=700:718:9", "--fields", "E"});
  // The step of 9 gives 700, 709 and 718. exp(709) is about 8.2E+307 and still fits; exp(718) does
  // not, so only the third cell is empty.
  EXPECT_EQ(table.out, "X\tE\n700\t1.0142320547E+304\n709\t8.2184074616E+307\n718\t\n");
  EXPECT_EQ(table.err, "quintaro: " + form +
                           ": row 3 without a result or with an error (the first: row 3, field "
                           "'E': Run-time error 1023: Arithmetic result out of range)\n");
  EXPECT_EQ(table.status, 1);
}

// LC_ALL overrides LANG and the single categories, so the locale of the calling shell cannot
// change the glyphs.
const std::vector<std::string> utf8 = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

// A Braille character carries 2 by 4 dots. At 24x7 the legend, the axis and its labels take three
// lines and the left margin two columns, which leaves 22 by 4 cells, or 44 by 16 dots. Blanks
// behind the last glyph of a line are not written.
TEST(quintaroplots, KnownFunctionsInBrailleCells) {
  // args holds the complete command line. A COUNT sets the sampling: -3:3/61 has 60 intervals of
  // 0.1 and -3:3/25 has 24 of 0.25. Wider labels narrow the drawing: "0.5" leaves 26 of 30 columns
  // where "5" leaves 28.
  struct row {
    std::vector<std::string> args;
    const char* plot;
  } rows[] = {
      {{"--plot", "x", "x=0:9", "--size", "24x7"},
       " ⣿ x                 → x\n"
       " │                ⣀⣀⠤⠤⠒⠉\n"
       "5┤           ⣀⣀⠤⠒⠉\n"
       " │     ⢀⡠⠤⠒⠉⠉\n"
       "0┤⣀⠤⠒⠒⠉⠁\n"
       " └┬───────────┬─────────\n"
       "  0           5\n"},
      {{"--plot", "x^2", "x=-3:3/25", "--size", "30x8"},
       " ⣿ x^2                     → x\n"
       " │⠱⡀                        ⢀⠎\n"
       " │ ⠈⠢⡀                    ⢀⠔⠁\n"
       "5┤   ⠈⢆                  ⡰⠁\n"
       " │     ⠑⠢⢄            ⡠⠔⠊\n"
       "0┤        ⠑⠒⠤⠤⣀⣀⣀⡠⠤⠤⠒⠉\n"
       " └────┬─────────┬────────┬────\n"
       "     -2         0        2\n"},
      // Outside -1 to 1 the root has no result: gaps, never a zero.
      {{"--plot", "sqrt(1 - x^2)", "x=-3:3/61", "--size", "30x8"},
       " ⣿ sqrt(1 - x^2)           → x\n"
       "  1┤          ⢀⠔⠉⠉⠢⡀\n"
       "   │         ⢀⠇    ⠸⡀\n"
       "0.5┤         ⡜      ⢣\n"
       "   │         ⡇      ⠸⡀\n"
       "  0┤        ⢸        ⡇\n"
       "   └────┬────────┬───────┬────\n"
       "       -2        0       2\n"},
  };
  for (const row& r : rows) {
    const ran got = quintaro(r.args, utf8);
    EXPECT_EQ(got.out, r.plot) << r.args[1];
    EXPECT_EQ(got.err, "") << r.args[1];
    EXPECT_EQ(got.status, 0) << r.args[1];
  }
}

// COLUMNS and LINES stand in for --size here and give the same 30 by 8 area as the Braille
// parabola above.
TEST(quintaroplots, AsciiInTheCLocaleAndTheSizeFromTheEnvironment) {
  const ran got = quintaro({"--plot", "x^2", "x=-3:3/25"}, {"LC_ALL=C", "COLUMNS=30", "LINES=8"});
  EXPECT_EQ(got.out,
            " * x^2                    -> x\n"
            " |*                          *\n"
            " | **                      **\n"
            "5+   ***                ***\n"
            " |      ***          ***\n"
            "0+         **********\n"
            " +-----+--------+--------+----\n"
            "      -2        0        2\n");
  // No terminal and nothing said: 80 by 24.
  const ran plain = quintaro({"--plot", "x", "x=0:1"}, {"LC_ALL=C"});
  // size() counts bytes, which equal columns only because this output is plain ASCII. The widest
  // line is measured, since lines may end early where nothing is drawn.
  std::size_t lines = 0, widest = 0;
  std::istringstream in(plain.out);
  for (std::string line; std::getline(in, line); ++lines) widest = std::max(widest, line.size());
  EXPECT_EQ(lines, 24u);
  EXPECT_EQ(widest, 80u);
}

TEST(quintaroplots, FieldsOfAFormOverItsSweep) {
  const ran got = quintaro({"--eval", loan, "Principal=100000", "Years=30", "Rate=0:10", "--plot",
                            "Payment,Interest", "--size", "40x10"},
                           utf8);
  // Both fields share one plot, named in the legend in the order of --plot. The arrow checked next
  // names the swept field as the horizontal axis.
  EXPECT_TRUE(got.out.starts_with(" ⣿ Payment   ⣿ Interest ")) << got.out;
  EXPECT_NE(got.out.find("\u2192 Rate\n"), std::string::npos) << got.out;
  EXPECT_EQ(got.status, 0) << got.err;
  // Two sweeps and no sweep get the same message from a form's plot. Positions in an expression
  // count from 1: in "x + y" the y is at 5, and "x, 2 *" has six characters, so its end is 7.
  struct row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--eval", loan, "Rate=0:10", "Years=1:2", "--plot", "Payment"},
       loan + ": a plot takes one sweep NAME=FROM:TO[:STEP]"},
      {{"--eval", loan, "Rate=1", "--plot", "Payment"},
       loan + ": a plot takes one sweep NAME=FROM:TO[:STEP]"},
      {{"--eval", loan, "Rate=0:1", "--plot", "Nothing"}, loan + ": no field 'Nothing'"},
      {{"--plot", "x + y", "x=0:1"}, "--plot 'x + y':5: unknown name y"},
      {{"--plot", "x, 2 *", "x=0:1"},
       "--plot 'x, 2 *':7: expected a number, a name or '(' at the end"},
      {{"--plot", "x", "x=1"}, "'x=1' is no sweep NAME=FROM:TO[:STEP] or NAME=FROM:TO/COUNT"},
      {{"--plot", "x"}, "a plot needs a sweep NAME=FROM:TO[:STEP]"},
      {{"--plot", "x", "x=0:1", "--size", "10x5"},
       "option '--size' takes COLSxROWS from 20x6 to 1000x1000, not '10x5'"},
  };
  for (const row& r : rows) {
    const ran bad = quintaro(r.args);
    EXPECT_EQ(bad.err, "quintaro: " + r.err + "\n") << r.args[1];
    // A refused plot writes nothing to standard output, not even part of a legend.
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.status, 2);
  }
}

// Just enough XML to hold the SVG to: every tag closed in order, attributes quoted.
bool wellformed(const std::string& xml) {
  // Names of the elements still open, innermost last.
  std::vector<std::string> open;
  // Group 1 is the slash of a closing tag, 2 the name, 3 all attributes, 4 the last of them and 5
  // the slash of a self-closing tag. An attribute value may not contain a raw "<".
  const std::regex tag("<(/?)([A-Za-z][A-Za-z0-9]*)((\\s+[a-zA-Z:-]+=\"[^\"<]*\")*)\\s*(/?)>");
  // The text must start with an XML declaration. The scan begins behind its "?>", as the
  // declaration is no element and has no closing tag.
  std::size_t at = xml.find("?>") + 2;
  for (auto it = std::sregex_iterator(xml.begin() + static_cast<long>(at), xml.end(), tag);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // A closing tag must name the innermost open element. In <g><path/></g> the g is pushed, path
    // is passed over because it closes itself, and the last tag takes g off again.
    if (m[1] == "/") {
      if (open.empty() || open.back() != m[2]) return false;
      open.pop_back();
    } else if (m[5] != "/") {
      open.push_back(m[2]);
    }
  }
  // The loop sees only tags that fit the pattern. Anything else, such as <g id=a> without quotes,
  // is left behind here with its angle brackets and fails the check. Elements still open at the
  // end fail it too.
  const std::string stripped = std::regex_replace(xml.substr(at), tag, "");
  return open.empty() && stripped.find_first_of("<>") == std::string::npos;
}

TEST(quintaroplots, SvgHoldsThePointsInOrder) {
  workdir dir;
  const std::string file = (dir.path() / "plot.svg").string();
  const ran got = quintaro({"--plot", "1/x", "x=-2:2", "--svg", file});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 0) << got.err;
  std::ifstream in(file);
  // The parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(wellformed(svg)) << svg;
  std::smatch m;
  // This must stop the test on failure, because the path data below comes from the match.
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("class=\"curve\"[^>]* d=\"([^\"]*)\"")));
  // x = -2, -1, a gap at 0, then 1 and 2: two runs, x rising.
  const std::string path = m[1];
  // Both lists get one entry per point, in the order of the path data.
  std::vector<double> xs;
  std::vector<char> moves;
  // M starts a new run without drawing and L draws a line to its point.
  const std::regex point("([ML])([-0-9.]+) ([-0-9.]+)");
  for (auto it = std::sregex_iterator(path.begin(), path.end(), point);
       it != std::sregex_iterator(); ++it) {
    moves.push_back((*it)[1].str()[0]);
    xs.push_back(std::stod((*it)[2]));
  }
  // A curve joined across the gap at 0 would read MLLL.
  EXPECT_EQ(std::string(moves.begin(), moves.end()), "MLML") << path;
  // Drawing coordinates need not equal the values of x, so only their strictly rising order is
  // checked.
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i - 1], xs[i]) << path;
  // The directory does not exist, so the file cannot be created. The message carries the system's
  // own reason, and the status is that of a refused command.
  const ran refused = quintaro({"--plot", "x", "x=0:1", "--svg", "/nonexistent/p.svg"});
  EXPECT_EQ(refused.err, "quintaro: /nonexistent/p.svg: No such file or directory\n");
  EXPECT_EQ(refused.status, 2);
}

// On a non-blocking input a read with nothing there fails at once instead of waiting. The program
// must tell that from the end of the input.
TEST(quintaroshellio, ExpressionsFromANonBlockingInputWaitForEachLine) {
  pipedrun c({"-e", "-"}, {.locale = "", .nonblocking = true});
  c.send("2^10\n");
  // The first answer has to arrive before more is sent, which shows that results are not held back
  // until the input ends. The pause that follows leaves the pipe empty for a while.
  EXPECT_EQ(c.readline(), "1024\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  c.send("6*7\n");
  EXPECT_EQ(c.readline(), "42\n");
  const ran end = c.finish();
  EXPECT_EQ(end.err, "");
  EXPECT_EQ(end.status, 0);
}

// A full non-blocking pipe refuses further bytes, so a writer that does not wait and try again
// would lose the rest of its output.
TEST(quintaroshellio, EveryOutputReachesANonBlockingPipeWithALateReader) {
  struct row {
    std::vector<std::string> args;
    // The sweep has 10 / 0.0005 + 1 = 20001 values. The heading makes 20002 lines; JSON has no
    // heading but two bracket lines, which makes 20003. 0 means that no exact count is checked.
    std::size_t lines;
  } rows[] = {
      {{"--eval", loan, "Principal=1000", "Years=30", "Rate=0:10:0.0005"}, 20002},
      {{"--eval", loan, "Principal=1000", "Years=30", "Rate=0:10:0.0005", "--json"}, 20003},
      {{"--help"}, 0},
      {{"--version"}, 4},
      {{"-e", "-"}, 0},
  };
  for (const row& r : rows) {
    // The session is held open instead of going through quintaro(), which calls finish() at once
    // and leaves no time for the pipe to fill.
    pipedrun c(r.args, {.locale = "", .nonblocking = true});
    // The reader comes late: the program has met a full pipe by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ran got = c.finish();
    EXPECT_EQ(got.err, "") << r.args[0];
    EXPECT_EQ(got.status, 0) << r.args[0];
    // Without a count, --help only has to be long enough or end in "end.", and "-e -" only has to
    // finish without a message and with status 0.
    if (r.lines > 0)
      EXPECT_EQ(static_cast<std::size_t>(std::count(got.out.begin(), got.out.end(), '\n')), r.lines)
          << r.args[0];
    else
      EXPECT_TRUE(r.args[0] == "-e" || got.out.ends_with("end.\n") || got.out.size() > 1000)
          << r.args[0];
  }
}

// The repetition is refused even though both values are the same, and the message names the option
// rather than the form.
TEST(quintaroshellio, AnOptionGivenTwiceIsRefusedAsSuch) {
  const ran got = quintaro({"--eval", loan, "--eval", loan});
  EXPECT_EQ(got.err,
            "quintaro: option '--eval' is given twice\n"
            "Try 'quintaro --help' for more information.\n");
  EXPECT_EQ(got.status, 2);
}

}  // namespace
}  // namespace quintaro::e2e
