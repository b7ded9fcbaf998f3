// The calculator from the shell: -e with its expressions on the command line
// or standard input (also as a coprocess), and --eval of whole forms. No run
// has a terminal: TERM is not set and the standard streams are pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "pipedrun.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

namespace fs = std::filesystem;

// Starts the program with pipedrun's default options and hands over the whole input in one
// finish(). Tests that need a working folder, an environment or a controlling terminal, or that
// exchange lines step by step, build their own pipedrun instead.
ran runquintaro(const std::vector<std::string>& args, const std::string& input = "") {
  return pipedrun(args).finish(input);
}

// Built from a path compiled in through QUINTARO_SOURCE_DIR, so the examples are found whatever
// folder the test program is started from.
const fs::path examples = fs::path(QUINTARO_SOURCE_DIR) / "forms/examples";

// Pins both the arithmetic and the number format, since the text is compared exactly. Results are
// rounded to eleven significant digits, which is why 0.1 + 0.2 shows 0.3, and 123456789012 shows
// 1.2345678901E+11 without its last digit.
TEST(quintaroexpressions, EachGivesItsNumberText) {
  struct row {
    const char* expr;
    const char* out;
  };
  // The less obvious rows fix the grammar. Power binds tighter than the leading minus, so -2 ^ 2
  // is -(2^2) = -4, and it groups from the right, so 2 ^ 3 ^ 2 is 2^9 = 512 and not 8^2 = 64. mod
  // takes the sign of its divisor: -7 + 3*3 = 2. The branch that if() does not choose causes no
  // fault, even when it is 1/0. round(2.675, 2) gives 2.67 because the nearest double to 2.675
  // lies just below it.
  const row rows[] = {
      {"2^10", "1024"},
      {"1/3", "0.33333333333"},
      {"2/3", "0.66666666667"},
      {"10 / 4", "2.5"},
      {"0.1 + 0.2", "0.3"},
      {"-2 ^ 2", "-4"},
      {"2 ^ 3 ^ 2", "512"},
      {" ( 1 + 2 ) * 3 ", "9"},
      {"pi", "3.1415926536"},
      {"sqrt(2) * sqrt(2)", "2"},
      {"deg(atan(1))", "45"},
      {"sin(rad(30))", "0.5"},
      {"log(1000)", "3"},
      {"exp(1)", "2.7182818285"},
      {"1e9", "1.E+09"},
      {"123456789012", "1.2345678901E+11"},
      {".5e-10", "5.E-11"},
      {"-0.000000000123456789012", "-0.00000000012345678901"},
      {"abs(-7.25)", "7.25"},
      {"round(1/3, 4)", "0.3333"},
      {"round(2.675, 2)", "2.67"},
      {"floor(-2.5) + ceil(2.1)", "0"},
      {"min(3, 1, 2) + max(4, 5)", "6"},
      {"mod(-7, 3)", "2"},
      {"2 >= 2", "1"},
      {"if(1 < 2, 10, 20)", "10"},
      {"if(0, 1/0, 5)", "5"},
      {"1e", "1"},
  };
  // One process for each row, and EXPECT rather than ASSERT, so a wrong row is reported under its
  // expression and the rest still run.
  for (const row& r : rows) {
    const ran got = runquintaro({"-e", r.expr});
    EXPECT_EQ(got.out, std::string(r.out) + "\n") << r.expr;
    EXPECT_EQ(got.err, "") << r.expr;
    EXPECT_EQ(got.status, 0) << r.expr;
  }
}

// The status separates two kinds of fault: 2 for an expression that cannot be read, 1 for one that
// reads well but yields no number. Only the first kind carries a column after the expression's
// number.
TEST(quintaroexpressions, EachFaultIsAnEmptyLineAndOneLineOnStandardError) {
  struct row {
    const char* expr;
    const char* err;  // after "quintaro: -e:1"
    int status;
  };
  // A fault at the end is placed one past the last character: "1 +" has three, so column 4. In the
  // row with two accented letters the $ is the 8th character but the 10th byte. A control
  // character is named by its code point alone, so that no escape sequence is echoed to the user,
  // while a printable one is shown as well. 2^1024 is the first power of two beyond a double. 1/0
  // is "no result", whereas 1e300 / 1e-300 has a nonzero divisor and overflows, which gives error
  // 1014.
  const row rows[] = {
      // Syntax: the column, from 1.
      {"1 +", ":4: expected a number, a name or '(' at the end", 2},
      {"(1", ":3: expected ')'", 2},
      {"2 $ 3", ":3: unexpected character '$'", 2},
      {"x + 1", ":1: unknown name x", 2},
      {"2 * \"Rate %\"", ":5: unknown name 'Rate %'", 2},
      {"foo(1)", ":1: unknown function foo", 2},
      {"", ":1: the expression is empty", 2},
      {"   ", ":4: the expression is empty", 2},
      {"1\x1b[2J", ":2: unexpected character U+001B", 2},
      // Columns count characters, not bytes.
      {"1+\"\xc3\xa9\xc3\xa9\"+$", ":8: unexpected character '$'", 2},
      {"2*\xcf\x80", ":3: unexpected character U+03C0 '\xcf\x80'", 2},
      // No result, and why.
      {"1/0", ": no result: division by zero", 1},
      {"sqrt(-1)", ": no result: outside the domain of sqrt", 1},
      {"ln(0)", ": no result: outside the domain of ln", 1},
      {"asin(2)", ": no result: outside the domain of asin", 1},
      {"mod(7,0)", ": no result: mod by zero", 1},
      {"round(1,400)", ": no result: decimals of round not whole from -15 to 15", 1},
      // Infinity has no number text: out of range, never the largest number.
      {"1e400", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"-1e400", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"exp(1000)", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"10^400", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"2^1024", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"1 < 2 < 3", ":7: comparisons do not chain", 2},
      // Run-time errors.
      {"1e200 * 1e200", ": Run-time error 1023: Arithmetic result out of range", 1},
      {"1e300 / 1e-300", ": Run-time error 1014: Division by zero or out of range", 1},
  };
  for (const row& r : rows) {
    const ran got = runquintaro({"-e", r.expr});
    // A failed expression still takes up its line on standard output, so a script can match output
    // line n to expression n.
    EXPECT_EQ(got.out, "\n") << r.expr;
    EXPECT_EQ(got.err, "quintaro: -e:1" + std::string(r.err) + "\n") << r.expr;
    EXPECT_EQ(got.status, r.status) << r.expr;
  }
  // Column 1001 is the first character too many. The number itself would also be out of range, so
  // the single expected line shows that the length is judged first.
  const ran longest = runquintaro({"-e", std::string(1001, '1')});
  EXPECT_EQ(longest.err, "quintaro: -e:1:1001: the expression is longer than 1000 characters\n");
}

// The number after -e: in a message is the expression's place among all those given, counted from
// 1, not its place among the arguments.
TEST(quintaroexpressions, EveryOneIsTriedAndTheWorstFaultGivesTheStatus) {
  struct row {
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
  };
  // In the second row the statuses would be 0, 1, 2 and 0 one by one; the run ends with the
  // highest, not the last. The third row mixes the attached, long and = spellings, which share one
  // numbering. In the last row whatever follows -e is an expression even if it looks like an
  // option: --help is read as two minus signs and the name help, hence column 3.
  const row rows[] = {
      {{"-e", "1+1", "-e", "6*7"}, "2\n42\n", "", 0},
      {{"-e", "1+1", "-e", "1/0", "-e", "2*", "-e", "3"},
       "2\n\n\n3\n",
       "quintaro: -e:2: no result: division by zero\n"
       "quintaro: -e:3:3: expected a number, a name or '(' at the end\n",
       2},
      {{"-e1/0", "--expression", "1e200*1e200", "--expression=4"},
       "\n\n4\n",
       "quintaro: -e:1: no result: division by zero\n"
       "quintaro: -e:2: Run-time error 1023: Arithmetic result out of range\n",
       1},
      {{"-e", "-1", "-e", "--help"}, "-1\n\n", "quintaro: -e:2:3: unknown name help\n", 2},
  };
  // The messages use args[1] as the label, so a new row needs at least two arguments.
  for (const row& r : rows) {
    const ran got = runquintaro(r.args);
    EXPECT_EQ(got.out, r.out) << r.args[1];
    EXPECT_EQ(got.err, r.err) << r.args[1];
    EXPECT_EQ(got.status, r.status) << r.args[1];
  }
}

TEST(quintaroexpressions, StandardInputGivesOneLineForEachLineThatIsNotBlank) {
  struct row {
    // Names the row in failure messages, because nearly all rows have the same arguments.
    const char* label;
    std::vector<std::string> args;
    std::string input;
    const char* out;
    const char* err;
    int status;
  };
  const row rows[] = {
      {"a fault in the middle",
       {"-e", "-"},
       "1+1\n\n2 *\n  \t\n10/4\r\nln(0)\n7",
       "2\n\n2.5\n\n7\n",
       "quintaro: -:3:4: expected a number, a name or '(' at the end\n"
       "quintaro: -:6: no result: outside the domain of ln\n",
       2},
      {"between expressions", {"-e", "1", "-e", "-", "-e", "3"}, "2\n", "1\n2\n3\n", "", 0},
      {"nothing", {"-e", "-"}, "", "", "", 0},
      {"only blank lines", {"-e", "-"}, "\n \n\r\n", "", "", 0},
      {"a run-time error",
       {"-e", "-"},
       "1e300*1e300\n2\n",
       "\n2\n",
       "quintaro: -:1: Run-time error 1023: Arithmetic result out of range\n",
       1},
      // Only what the longest expression needs of a line is kept.
      {"a line of a million characters",
       {"-e", "-"},
       std::string(1000000, '1') + "\n5\n",
       "\n5\n",
       "quintaro: -:1:1001: the expression is longer than 1000 characters\n",
       2},
  };
  for (const row& r : rows) {
    const ran got = pipedrun(r.args).finish(r.input);
    EXPECT_EQ(got.out, r.out) << r.label;
    EXPECT_EQ(got.err, r.err) << r.label;
    EXPECT_EQ(got.status, r.status) << r.label;
  }
}

// Each answer is read before the next line is sent, so the program has to write out its result
// line by line; output held back until the end of input would leave readline() without an answer.
TEST(quintaroexpressions, ServesAsACoprocess) {
  pipedrun c({"-e", "-"});
  c.send("2^10\n");
  EXPECT_EQ(c.readline(), "1024\n");
  c.send("1/0\n");
  EXPECT_EQ(c.readline(), "\n");
  c.send("\n");
  c.send("nosuch\n");
  EXPECT_EQ(c.readline(), "\n");
  c.send("sqrt(16)\n");
  EXPECT_EQ(c.readline(), "4\n");
  const ran end = c.finish();
  // The answers were already taken by readline(), so nothing may be left over here. The errors
  // were not read on the way and arrive together.
  EXPECT_EQ(end.out, "");
  EXPECT_EQ(end.err,
            "quintaro: -:2: no result: division by zero\n"
            "quintaro: -:4:1: unknown name nosuch\n");
  EXPECT_EQ(end.status, 2);
}

// The shipped form's lines after FirstNo=6, SecondNo=4 and Memory=24.
constexpr const char* shippedlines =
    "FirstNo\t6\nSecondNo\t4\nMemory\t24\nSum\t10\nDif\t2\nMult\t24\nQuo\t1.5\n"
    "QuR\t0.66666666667\nXtoY\t1296\nYtoX\t4096\nYrtX\t1.5650845801\nPi\t3.1415926536\n"
    "EtoX\t403.42879349\nLnX\t1.7917594692\nLogX\t0.77815125038\nSinX\t0.10452846327\n"
    "CosX\t0.99452189537\nTanX\t0.10510423527\nAcTX\t0.1043394607\n";

// With 6 and 4 the expected lines hold 6/4 = 1.5, 4/6 = 0.66666666667, 6^4 = 1296, 4^6 = 4096 and
// the fourth root of 6, 1.5650845801. SinX is the sine of 6 degrees, not radians.
TEST(quintaroevalform, ShippedFormWritesEveryFieldInFormOrder) {
  const ran got =
      runquintaro({"--eval", shippedformfile.string(), "FirstNo=6", "SecondNo=4", "Memory=24"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err, "");
  // The clock's two fields stand between Memory and Sum.
  const std::regex clock("date\t[0-9]{1,2}/[0-9]{1,2}\ntime\t[0-9]{1,2}:[0-9]{2}\n");
  // The match refers into got.out, which must therefore outlive it. The clock's lines change from
  // run to run, so they are only checked for their shape and cut out; what stands before and after
  // them is joined and compared exactly.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(got.out, m, clock)) << got.out;
  EXPECT_EQ(m.prefix().str() + m.suffix().str(), shippedlines);

  // Nothing set: the operands have no text, the results show 0.
  const ran empty = runquintaro({"--eval", shippedformfile.string()});
  EXPECT_EQ(empty.status, 0) << empty.err;
  // The clock's lines follow Memory, so only the start and one later line are compared instead of
  // the whole output.
  EXPECT_TRUE(empty.out.starts_with("FirstNo\t\nSecondNo\t\nMemory\t0\n")) << empty.out;
  EXPECT_NE(empty.out.find("\nMult\t0\n"), std::string::npos) << empty.out;
}

// Fields come out in the form's order, whatever the order of the settings: the budget row sets
// Food before Energy but expects Energy first. --raw and --json are accepted before or after the
// settings.
TEST(quintaroevalform, ExamplesWriteTheirLinesAndJson) {
  struct row {
    std::vector<std::string> args;  // after --eval
    const char* out;
  };
  const std::string loan = (examples / "LOAN.FMT").string();
  // The loan's Total rests on the payment already rounded to cents: 1073.64 * 360 = 386,510.40. At
  // a zero rate the payment is 200000/360 = 555.56, yet Total is expected to be exactly 200,000.00
  // and not 360 * 555.56 = 200,001.60. An empty Rate is not zero: the results that need it stay
  // empty. In the budget row the sum is 950 + 420.5 + 1300 = 2,670.50, and 2500 less that is
  // -170.50.
  const row rows[] = {
      // Money as the formats show it; --raw the values behind them.
      {{loan, "Principal=200000", "Rate=5", "Years=30"},
       "Principal\t200000\nRate\t5\nYears\t30\nMonths\t360\nPayment\t1,073.64\n"
       "Total\t386,510.40\nInterest\t186,510.40\nMemory\t0\n"},
      {{loan, "--raw", "Principal=200000", "Rate=5", "Years=30"},
       "Principal\t200000\nRate\t5\nYears\t30\nMonths\t360\nPayment\t1073.64\n"
       "Total\t386510.4\nInterest\t186510.4\nMemory\t0\n"},
      // A zero rate: no interest; and no result, which writes nothing.
      {{loan, "Principal=200000", "Rate=0", "Years=30"},
       "Principal\t200000\nRate\t0\nYears\t30\nMonths\t360\nPayment\t555.56\n"
       "Total\t200,000.00\nInterest\t0.00\nMemory\t0\n"},
      {{loan, "Principal=200000", "Years=30"},
       "Principal\t200000\nRate\t\nYears\t30\nMonths\t360\nPayment\t\nTotal\t\nInterest\t\n"
       "Memory\t0\n"},
      {{loan, "Principal=200000", "Rate=5", "Years=30", "--json"},
       "{\"Principal\": \"200000\", \"Rate\": \"5\", \"Years\": \"30\", \"Months\": \"360\", "
       "\"Payment\": \"1,073.64\", \"Total\": \"386,510.40\", \"Interest\": \"186,510.40\", "
       "\"Memory\": \"0\"}\n"},
      // A later setting of a field replaces an earlier one; trailing blanks are cut.
      {{(examples / "OHM.FMT").string(), "Volts=9", "Ohms=1", "Ohms=450  ", "Current=0.5",
        "Resistance=100"},
       "Volts\t9\nOhms\t450\nAmps\t0.02\nWatts\t0.18\nCurrent\t0.5\nResistance\t100\n"
       "Voltage\t50\nPower\t25\n"},
      {{(examples / "TRIANGLE.FMT").string(), "a=3", "b=4", "--json"},
       "{\"a\": \"3\", \"b\": \"4\", \"c\": \"5\", \"Angle A\": \"36.869897646\", "
       "\"Angle B\": \"53.130102354\", \"Area\": \"6\", \"Perimeter\": \"12\"}\n"},
      {{(examples / "UNITS.FMT").string(), "Celsius=100", "Fahrenheit=-40", "km=42.195", "m=1",
        "in=12"},
       "Celsius\t100\nCtoF\t212.0 \u00b0F\nCtoK\t373.15 K\nFahrenheit\t-40\nFtoC\t-40.0 \u00b0C\n"
       "km\t42.195\nkmtomi\t26.219 mi\nm\t1\nmtoft\t3.281 ft\nin\t12\nintocm\t30.48 cm\n"},
      {{(examples / "BUDGET.FMT").string(), "Rent=950", "Food=420.5", "Energy=1300", "Income=2500"},
       "Rent\t950\nEnergy\t1300\nFood\t420.5\nTransport\t\nOther\t\nIncome\t2500\n"
       "Spent\t2,670.50\nItems\t3\nLeft\t-170.50\nShare\t35.6%\n"
       "Verdict\tOver budget by 170.5\n"},
  };
  for (const row& r : rows) {
    // The rows leave out --eval, so that args[0] is the form and args[1] the first argument after
    // it, which labels the failure.
    std::vector<std::string> args = {"--eval"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const ran got = runquintaro(args);
    EXPECT_EQ(got.out, r.out) << r.args[1];
    EXPECT_EQ(got.err, "") << r.args[1];
    EXPECT_EQ(got.status, 0) << r.args[1];
  }
}

// The form is copied only into the configuration folder, and the program is started in a different
// one, so a match must come through XDG_CONFIG_HOME. The name "loan" has to find LOAN.FMT without
// its extension and in another case.
TEST(quintaroevalform, FindsAFormByNameAsARunDoes) {
  workdir config, elsewhere;
  fs::create_directory(config.path() / "quintaro");
  fs::copy_file(examples / "LOAN.FMT", config.path() / "quintaro/LOAN.FMT");
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config.path().string()};
  const ran got = pipedrun({"--eval", "loan", "Principal=200000", "Rate=5", "Years=30", "--json"},
                           {.workdir = elsewhere.path(), .env = env})
                      .finish();
  EXPECT_EQ(got.out,
            "{\"Principal\": \"200000\", \"Rate\": \"5\", \"Years\": \"30\", \"Months\": "
            "\"360\", \"Payment\": \"1,073.64\", \"Total\": \"386,510.40\", \"Interest\": "
            "\"186,510.40\", \"Memory\": \"0\"}\n");
  EXPECT_EQ(got.err, "");
  const ran none =
      pipedrun({"--eval", "nosuch"}, {.workdir = elsewhere.path(), .env = env}).finish();
  // Only the start of the message is compared; what follows it is left open.
  EXPECT_TRUE(none.err.starts_with("quintaro: nosuch: no such file here, nor a form of that name"))
      << none.err;
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.status, 2);
}

TEST(quintaroevalform, RefusesWhatTheFormCannotTake) {
  workdir dir;
  // Three fields cannot be set, each for a different reason: Mult is computed without any formula
  // in the form, Twice has a formula, and time is the clock's. Memory and Pi are left out of the
  // form on purpose for the rows below.
  dir.writeform(
      "windowsize(5,40)\n"
      "field(\"FirstNo\",real,1,2,23)\n"
      "field(\"SecondNo\",real,2,2,23)\n"
      "field(\"Mult\",real,3,2,23)\n"
      "field(\"Count\",int,4,2,6)\n"
      "field(\"Note\",str,5,2,8)\n"
      "field(\"Twice\",real,5,20,10)\n"
      "field(\"time\",str,4,20,5)\n"
      "formula(\"Twice\",\"Count * 2\")\n");
  // Messages begin with the form's path as it was given. It is known only at run time, so the
  // expected errors are strings put together here.
  const std::string form = (dir.path() / "QUINTARO.FMT").string();
  struct row {
    std::vector<std::string> settings;
    std::string err;  // after "quintaro: "
    int status;
  };
  // Names are matched by case, so firstno is unknown. Memory can be set although the form has no
  // such field, and its value is still checked, while Pi is simply unknown. In the Mult row a good
  // setting comes first: one refused setting ends the run with no output at all. The last row
  // passes the checks on the settings and fails only when 1e200 * 1e200 is computed, hence status
  // 1.
  const row rows[] = {
      {{"Nothing=1"}, form + ": no field 'Nothing'", 2},
      {{"firstno=1"}, form + ": no field 'firstno'", 2},
      {{"FirstNo=1", "Mult=2"}, form + ": field 'Mult' is computed and cannot be set", 2},
      {{"Twice=2"}, form + ": field 'Twice' is computed and cannot be set", 2},
      {{"time=9:00"}, form + ": field 'time' is computed and cannot be set", 2},
      {{"Pi=3"}, form + ": no field 'Pi'", 2},
      {{"FirstNo=abc"}, form + ": field 'FirstNo' takes a number, not 'abc'", 2},
      {{"FirstNo=+5"}, form + ": field 'FirstNo' takes a number, not '+5'", 2},
      {{"Count=1.5"},
       form + ": field 'Count' takes a whole number from -32767 to 32767, not '1.5'",
       2},
      {{"Count=40000"},
       form + ": field 'Count' takes a whole number from -32767 to 32767, not '40000'",
       2},
      {{"Note=too long a note"}, form + ": field 'Note' holds 8 characters, not 15", 2},
      {{"Note=a\tb"}, form + ": field 'Note': a control character cannot be typed", 2},
      {{"Note=5 \xe2\x82\xac"},
       form + ": field 'Note': the character U+20AC has no code page 437 form",
       2},
      {{"Memory=abc"}, form + ": field 'Memory' takes a number, not 'abc'", 2},
      {{"Note"},
       "argument 'Note' is not NAME=VALUE\nTry 'quintaro --help' for more information.",
       2},
      // A run-time error: nothing on standard output.
      {{"FirstNo=1e200", "SecondNo=1e200"},
       "Run-time error 1023: Arithmetic result out of range",
       1},
  };
  // Settings must not be empty in a row, since the first one labels the failure.
  for (const row& r : rows) {
    std::vector<std::string> args = {"--eval", form};
    args.insert(args.end(), r.settings.begin(), r.settings.end());
    const ran got = runquintaro(args);
    EXPECT_EQ(got.out, "") << r.settings.front();
    EXPECT_EQ(got.err, "quintaro: " + r.err + "\n") << r.settings.front();
    EXPECT_EQ(got.status, r.status) << r.settings.front();
  }

  // What every setting above could not do.
  const ran fine = runquintaro(
      {"--eval", form, "FirstNo= 12 ", "Count=-3", "Note=", "Note=a·b", "Memory=2.50", "--json"});
  EXPECT_EQ(fine.err, "");
  // The clock's value is replaced by a fixed T so that the rest can be compared exactly.
  const std::string shown = std::regex_replace(
      fine.out, std::regex("\"time\": \"[0-9]{1,2}:[0-9]{2}\""), "\"time\": \"T\"");
  // The leading blank of " 12 " is kept and the trailing one cut. Note is first set to nothing and
  // then to a·b, and the later setting wins. Twice follows from Count: -3 * 2 = -6. Memory was
  // accepted but is not written, as the form has no field for it.
  EXPECT_EQ(shown,
            "{\"FirstNo\": \" 12\", \"SecondNo\": \"\", \"Mult\": \"0\", \"Count\": \"-3\", "
            "\"Note\": \"a·b\", \"Twice\": \"-6\", \"time\": \"T\"}\n");
  EXPECT_EQ(fine.status, 0);
}

TEST(quintaroevalform, FormThatWouldNotRunIsRefusedAsCheckRefusesIt) {
  workdir dir;
  // The field starts at column 20 and is 15 wide, so it would reach column 34 in a window that
  // ends at 30. It stands on the form's second line, which is the 2 in the message.
  dir.writeform("windowsize(5,30)\nfield(\"Sum\",real,2,20,15)\n");
  const std::string form = (dir.path() / "QUINTARO.FMT").string();
  const ran got = runquintaro({"--eval", form});
  EXPECT_EQ(got.err,
            "quintaro: " + form +
                ":2: field 'Sum' lies outside the window (rows 0 to 5, columns 0 to 30)\n");
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 2);
  const ran missing = runquintaro({"--eval", (dir.path() / "NOSUCH.FMT").string()});
  EXPECT_EQ(missing.err,
            "quintaro: " + (dir.path() / "NOSUCH.FMT").string() + ": No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
}

TEST(quintaroevalform, JsonEscapesNamesAndTexts) {
  workdir dir;
  // The text is escaped twice, once for C++ and once for the form, so the names the program sees
  // are say "hi" and back\slash.
  dir.writeform(
      "windowsize(3,40)\n"
      "field(\"say \\\"hi\\\"\",str,1,2,23)\n"
      "field(\"back\\\\slash\",str,2,2,23)\n"
      "field(\"say \\\"hi\\\"\",str,3,2,23)\n");
  const std::string form = (dir.path() / "QUINTARO.FMT").string();
  const ran got = runquintaro({"--eval", form, "say \"hi\"=\"q\" \\", "--json"});
  EXPECT_EQ(got.err, "");
  // A name twice in the form is one key.
  EXPECT_EQ(got.out, "{\"say \\\"hi\\\"\": \"\\\"q\\\" \\\\\", \"back\\\\slash\": \"\"}\n");
  const ran lines = runquintaro({"--eval", form, "say \"hi\"=x"});
  // Plain lines escape nothing and, unlike JSON, show the repeated field twice. The one setting
  // reached both fields of that name.
  EXPECT_EQ(lines.out, "say \"hi\"\tx\nback\\slash\t\nsay \"hi\"\tx\n");
}

// The bytes c2 b0 are the degree sign in UTF-8. Under the C locale the lines show it as the letter
// o, in names as well as values.
TEST(quintaroevalform, LinesFollowTheLocaleAndJsonIsAlwaysUtf8) {
  workdir dir;
  dir.writeform("windowsize(3,40)\nfield(\"Grad\xc2\xb0\",str,1,2,23)\n");
  const std::vector<std::string> args = {"--eval", (dir.path() / "QUINTARO.FMT").string(),
                                         "Grad\xc2\xb0=5\xc2\xb0"};
  // LC_ALL overrides the other locale variables, so the run is in the C locale whatever else is
  // set. The arguments stay UTF-8 all the same, and the field's name must still match.
  const std::vector<std::string> c = {"LANG=C", "LC_ALL=C"};
  EXPECT_EQ(pipedrun(args).finish().out, "Grad\xc2\xb0\t5\xc2\xb0\n");
  EXPECT_EQ(pipedrun(args, {.workdir = dir.path(), .env = c}).finish().out, "Grado\t5o\n");
  std::vector<std::string> json = args;
  json.push_back("--json");
  EXPECT_EQ(pipedrun(json, {.workdir = dir.path(), .env = c}).finish().out,
            "{\"Grad\xc2\xb0\": \"5\xc2\xb0\"}\n");
}

// Each way from the shell runs with a controlling terminal that it must
// leave alone: not one byte reaches it, and its modes stay as they were.
TEST(quintaroshell, NoTerminalIsTouched) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's own controlling terminal, and
  // O_CLOEXEC keeps the descriptor from leaking into the programs it starts.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname() returns a static buffer that a later call may overwrite, so the name is copied at
  // once.
  const std::string slave = ptsname(master);
  // Held open through all the runs. If the last user of the slave side closed it, the master would
  // report a hangup and the poll below would return 1 although no byte was written. The modes are
  // also read through this descriptor.
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(held, &before), 0);
  struct row {
    std::vector<std::string> args;
    std::string input;
    const char* out;
  };
  // The second row includes a faulty line, so that an error message is also shown to stay off the
  // terminal. Its status is not 0, which is why the loop does not ask for success.
  const row rows[] = {
      {{"-e", "6*7"}, "", "42\n"},
      {{"-e", "-"}, "1+1\n2 *\n", "2\n\n"},
      {{"--eval", (examples / "TRIANGLE.FMT").string(), "a=3", "b=4"},
       "",
       "a\t3\nb\t4\nc\t5\nAngle A\t36.869897646\nAngle B\t53.130102354\nArea\t6\nPerimeter\t12\n"},
  };
  for (const row& r : rows) {
    const ran got = pipedrun(r.args, {.controlling = slave}).finish(r.input);
    EXPECT_EQ(got.out, r.out) << r.args[1];
    EXPECT_NE(got.status, 126) << "the terminal could not be made the controlling one";
  }
  // Anything written during the runs would be waiting at the master, so one look after the loop
  // covers all rows. The 100 ms leave time for a late byte; 0 means that the wait passed with
  // nothing to read.
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 100), 0) << "bytes were written to the terminal";
  termios after{};
  ASSERT_EQ(tcgetattr(held, &after), 0);
  // Echo and line-by-line input are among the local flags, the translations of input and output in
  // the other two: what a full-screen program changes when it takes over a terminal.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(held);
  close(master);
}

}  // namespace
}  // namespace quintaro::e2e
