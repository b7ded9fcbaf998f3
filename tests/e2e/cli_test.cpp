// The command line of the real program: --help, --version, --check, unknown
// options, and a form file given by its path from another folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "installpaths.h"
#include "pipedrun.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

namespace fs = std::filesystem;

// Upper limit for the waits on a program running under a terminal. It is generous because a wait
// whose condition comes true ends at once, so only a failing test spends the full five seconds.
constexpr milliseconds patience{5000};

// Runs the program with no terminal at all: standard input is /dev/null,
// standard output and error are pipes, and TERM is not set. The user's
// folder of forms is the test's own (`confighome`), never the real one.
ran runplain(const std::vector<std::string>& args, const fs::path& workdir,
             const fs::path& confighome = "/nonexistent",
             const std::string& program = QUINTARO_BINARY, std::string_view locale = "") {
  // The empty terminal type is what leaves TERM unset; the empty default locale is the case in
  // which titles are expected in plain ASCII.
  std::vector<std::string> env = terminalenv("", locale);
  // Every run sets this folder explicitly, so a form of the user running the tests cannot change a
  // result. The default, /nonexistent, reappears in an expected message below as
  // /nonexistent/quintaro, because the program looks in a quintaro folder under it.
  env.push_back("XDG_CONFIG_HOME=" + confighome.string());
  return runwithoutinput(program, args, workdir, lastwins(env));
}

// Follows the specific line whenever the arguments are wrong. It is compared as part of the whole
// of standard error, so its wording and final newline must match the program exactly.
constexpr const char* tryhelp = "Try 'quintaro --help' for more information.\n";

// Only the long form's text is examined; the short form is then held equal to it, which covers its
// content too.
TEST(quintarocommandline, HelpGoesToStandardOutput) {
  workdir dir;
  const ran shortform = runplain({"-h"}, dir.path());
  const ran longform = runplain({"--help"}, dir.path());
  EXPECT_EQ(longform.status, 0) << longform.err;
  EXPECT_EQ(longform.err, "");
  EXPECT_TRUE(longform.out.starts_with("Usage: quintaro [FILE]\n")) << longform.out;
  // The text after --check is part of the search, so the help has to show that this option takes a
  // FILE.
  for (const char* option : {"--help", "--version", "--check FILE"})
    EXPECT_NE(longform.out.find(option), std::string::npos) << option << '\n' << longform.out;
  // The newline in front makes the key list start a line of its own, so the word inside a sentence
  // would not pass.
  EXPECT_NE(longform.out.find("\nKeys: "), std::string::npos) << longform.out;
  EXPECT_EQ(shortform.status, 0);
  EXPECT_EQ(shortform.out, longform.out);
}

TEST(quintarocommandline, VersionGoesToStandardOutput) {
  workdir dir;
  const ran r = runplain({"--version"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("quintaro " QUINTARO_VERSION "\nCopyright (C) ")) << r.out;
  EXPECT_TRUE(r.out.ends_with("\nThere is NO WARRANTY, to the extent permitted by law.\n"))
      << r.out;
}

// Wrong arguments give status 2, nothing on standard output, and exactly one specific line plus
// the hint on standard error.
TEST(quintarocommandline, WrongArgumentsSayHowToGetHelp) {
  struct row {
    std::vector<std::string> args;
    const char* line;
  };
  // Two rows go beyond a plain typing error. With --version followed by --bogus the fault wins and
  // no version is printed, so the whole command line is judged before any option acts. In the last
  // row the argument holds a real Esc byte, and the message must show it as the four characters
  // \x1b, so that it cannot act on the user's terminal.
  const row rows[] = {
      {{"--bogus"}, "quintaro: unrecognized option '--bogus'\n"},
      {{"-x"}, "quintaro: unrecognized option '-x'\n"},
      {{"a.fmt", "b.fmt"}, "quintaro: extra operand 'b.fmt'\n"},
      {{"--check"}, "quintaro: option '--check' needs a FILE\n"},
      {{"--version=2"}, "quintaro: option '--version' takes no argument\n"},
      {{"--version", "--bogus"}, "quintaro: unrecognized option '--bogus'\n"},
      {{"--\x1b[2J"}, "quintaro: unrecognized option '--\\x1b[2J'\n"},
  };
  workdir dir;
  for (const auto& r : rows) {
    const ran got = runplain(r.args, dir.path());
    EXPECT_EQ(got.status, 2) << r.line;
    EXPECT_EQ(got.out, "") << r.line;
    EXPECT_EQ(got.err, std::string(r.line) + tryhelp);
  }
}

// A copy of the program in an install prefix of its own, with an installed
// form and example, and a user folder of forms beside it.
struct installcopy {
  // The folders come first because copy_file does not create them. bin and share/quintaro must
  // stay siblings: the program finds its installed forms relative to its own location, which is
  // why the tests run this copy and not the built binary.
  installcopy() {
    fs::create_directories(prefix.path() / "bin");
    fs::create_directories(prefix.path() / "share/quintaro/examples");
    fs::copy_file(QUINTARO_BINARY, program());
    fs::copy_file(shippedformfile, prefix.path() / "share/quintaro/QUINTARO.FMT");
    fs::copy_file(fs::path(QUINTARO_SOURCE_DIR) / "forms/examples/LOAN.FMT",
                  prefix.path() / "share/quintaro/examples/LOAN.FMT");
  }
  std::string program() const { return (prefix.path() / "bin/quintaro").string(); }
  fs::path installed() const { return prefix.path() / "share/quintaro"; }
  // Only the path is given here; the folder does not exist until putnamedform writes the first
  // form into it, so a fresh copy has no user forms.
  fs::path userforms() const { return config.path() / "quintaro"; }
  // Although declared last, both folders exist before the constructor's body runs, which relies on
  // prefix.
  workdir prefix, config;
};

// The form each start ends up with: without a terminal it stops after the
// load, and a form of no windowsize names itself in the refusal.
void putnamedform(const fs::path& file) {
  fs::create_directories(file.parent_path());
  // The record itself is valid, so the load gets as far as the check for a windowsize. The
  // temporary stream is closed at the end of this statement, so the file is complete before a
  // program reads it.
  std::ofstream(file) << "field(\"FirstNo\",real,1,2,23)\n";
}

// The places are filled in reverse order of preference: first only the install has a form, then
// the user's folder, then the current one. Each new form must hide the previous one, and the path
// in the refusal tells which was loaded.
TEST(quintarocommandline, WithoutAFileTheFormComesFromHereTheUsersFolderOrTheInstall) {
  installcopy q;
  workdir dir;
  const auto run = [&](const std::vector<std::string>& args) {
    return runplain(args, dir.path(), q.config.path(), q.program());
  };
  // The installed form loads and only the missing terminal stops it.
  ran r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a terminal"), std::string::npos) << r.err;
  EXPECT_EQ(run({"--check"}).status, 2);  // --check still needs its FILE

  putnamedform(q.userforms() / "QUINTARO.FMT");
  r = run({});
  EXPECT_EQ(r.err,
            "quintaro: " + (q.userforms() / "QUINTARO.FMT").string() + ": no windowsize record\n");
  // This form lands in the current folder as QUINTARO.FMT and is reported by that bare name,
  // unlike the user's form, which is reported by its full path.
  dir.writeform("txtfield(0,0,4,\"here\")\n");
  r = run({});
  EXPECT_EQ(r.err, "quintaro: QUINTARO.FMT: no windowsize record\n");

  // Nothing anywhere: the refusal names the places looked in.
  workdir empty;
  // This run leaves out the program argument and so starts the built binary, not the copy. The
  // conf folder is never created.
  const ran none = runplain({}, empty.path(), empty.path() / "conf");
  EXPECT_EQ(none.status, 2);
  // Two steps up from the binary, the same bin to share/quintaro relation as in an install. The
  // expected refusal depends on no form lying there.
  const fs::path beside = fs::path(QUINTARO_BINARY).parent_path().parent_path() / "share/quintaro";
  EXPECT_EQ(none.err, "quintaro: QUINTARO.FMT: no such form in the current folder, " +
                          (empty.path() / "conf/quintaro").string() + " or " + beside.string() +
                          "; start one with: quintaro FILE\n");
}

TEST(quintarocommandline, AFormByNameAndTheList) {
  installcopy q;
  workdir dir;
  const auto run = [&](const std::vector<std::string>& args) {
    return runplain(args, dir.path(), q.config.path(), q.program());
  };
  // All three spellings must reach examples/LOAN.FMT in the install: letter case does not matter
  // and the extension may be left out.
  for (const char* name : {"loan", "LOAN", "Loan.fmt"}) {
    const ran r = run({"--check", name});
    EXPECT_EQ(r.status, 0) << name << '\n' << r.err;
    EXPECT_EQ(r.err, "") << name;
  }
  ran r = run({"loan"});
  EXPECT_NE(r.err.find("not a terminal"), std::string::npos) << r.err;

  // The user's form of a name comes first; a file here is a path, not a name.
  putnamedform(q.userforms() / "loan.fmt");
  // The user's loan.fmt now hides the installed LOAN.FMT, although the name asked for matches the
  // installed spelling exactly.
  r = run({"--check", "LOAN"});
  EXPECT_EQ(r.err,
            "quintaro: " + (q.userforms() / "loan.fmt").string() + ": no windowsize record\n");
  // Named without an extension, so that the argument loan is exactly this file's path and takes
  // precedence over both forms of that name.
  std::ofstream(dir.path() / "loan") << "txtfield(0,0,4,\"here\")\n";
  r = run({"--check", "loan"});
  EXPECT_EQ(r.err, "quintaro: loan: no windowsize record\n");

  r = run({"--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each line is name, path and title, separated by tabs. The user's form has no title, so its
  // line ends in a bare tab. The hidden installed loan form is not listed a second time, nor is
  // the file in the current folder.
  EXPECT_EQ(r.out, "loan\t" + (q.userforms() / "loan.fmt").string() + "\t\n" + "quintaro\t" +
                       (q.installed() / "QUINTARO.FMT").string() +
                       "\tQ U I N T A R O   .   scientific calculator\n");  // not UTF-8: ASCII
  // In a UTF-8 locale the titles are in UTF-8.
  r = runplain({"--list"}, dir.path(), q.config.path(), q.program(), "C.UTF-8");
  EXPECT_NE(r.out.find("\tQ U I N T A R O   \u00B7   scientific calculator\n"), std::string::npos)
      << r.out;

  // A bare name that matches nothing is refused with the folders searched, examples included; the
  // path below gets the system's own error instead.
  r = run({"nosuch"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quintaro: nosuch: no such file here, nor a form of that name in " +
                       q.userforms().string() + ", " + q.installed().string() + " or " +
                       (q.installed() / "examples").string() + " (quintaro --list shows them)\n");
  // A path is only that path.
  r = run({"./nosuch.fmt"});
  EXPECT_EQ(r.err, "quintaro: ./nosuch.fmt: No such file or directory\n");
}

TEST(quintarocommandline, CheckTellsWhetherAFormWouldRun) {
  struct row {
    const char* label;
    std::optional<std::string> form;  // none: no file
    int status;
    std::string line;  // after "quintaro: form.fmt"
  };
  // The numbers are the last row and column, not counts: this window has rows 0 to 5 and columns 0
  // to 30.
  const std::string w = "windowsize(5,30)\n";
  // Fits the window above: 23 cells from column 2 end at column 24.
  const std::string f = "field(\"FirstNo\",real,1,2,23)\n";
  const fs::path beside = fs::path(QUINTARO_BINARY).parent_path().parent_path() / "share/quintaro";
  std::ifstream shipped(shippedformfile, std::ios::binary);
  // Read in binary and written back the same way, so the shipped form's bytes reach the program
  // unchanged.
  const std::string shippedtext{std::istreambuf_iterator<char>(shipped), {}};
  const row rows[] = {
      {"the shipped form", shippedtext, 0, ""},
      {"a small form", w + f + "txtfield(0,1,10,\"Operand\")\n", 0, ""},
      {"a second windowsize does not count", w + "windowsize(99,99)\n" + f, 0, ""},
      {"the largest window", "windowsize(22,77)\nfield(\"a\",int,22,0,78)\n", 0, ""},
      {"no file, and so a name", std::nullopt, 2,
       ": no such file here, nor a form of that name in /nonexistent/quintaro, " + beside.string() +
           " or " + (beside / "examples").string() + " (quintaro --list shows them)"},
      {"empty file", "", 2, ": the file is empty"},
      {"malformed line", w + "field(\"FirstNo\",real,1,2,23\n", 2,
       ":2: expected ')' after the length"},
      {"no windowsize", f, 2, ": no windowsize record"},
      {"no field", w + "txtfield(0,1,10,\"Operand\")\n", 2, ": no field record"},
      {"window too tall", "windowsize(23,77)\n" + f, 2,
       ":1: the window does not fit the 80x25 screen (rows 0 to 22, columns 0 to 77)"},
      {"window too wide", f + "windowsize(5,78)\n", 2,
       ":2: the window does not fit the 80x25 screen (rows 0 to 22, columns 0 to 77)"},
      {"window of negative size", "windowsize(-1,5)\n" + f, 2,
       ":1: the window does not fit the 80x25 screen (rows 0 to 22, columns 0 to 77)"},
      {"field past the right edge", w + f + "field(\"Sum\",real,2,20,15)\n", 2,
       ":3: field 'Sum' lies outside the window (rows 0 to 5, columns 0 to 30)"},
      {"field below the window", w + f + "field(\"Sum\",real,6,0,1)\n", 2,
       ":3: field 'Sum' lies outside the window (rows 0 to 5, columns 0 to 30)"},
      {"field of negative length", w + "field(\"a\",str,0,0,-1)\n", 2,
       ":2: field 'a' lies outside the window (rows 0 to 5, columns 0 to 30)"},
      {"fields before fixed texts, as painted",
       w + "txtfield(0,30,2,\"ab\")\n" + f + "field(\"b\",str,0,-1,1)\n", 2,
       ":4: field 'b' lies outside the window (rows 0 to 5, columns 0 to 30)"},
      {"fixed text past the edge", w + f + "txtfield(0,30,2,\"ab\")\n", 2,
       ":3: txtfield lies outside the window (rows 0 to 5, columns 0 to 30)"},
      {"a run-time error in the first painting",
       w + "value(\"FirstNo\",\"1e200\")\nvalue(\"SecondNo\",\"1e200\")\n" +
           "field(\"Mult\",real,1,2,23)\n",
       2, ":4: field 'Mult': Run-time error 1023: Arithmetic result out of range"},
      {"a formula refused", w + f + "field(\"T\",real,2,2,23)\nformula(\"T\",\"FirstNo *\")\n", 2,
       ":4:23: expected a number, a name or '(' at the end"},
      {"formulas in a cycle",
       w + f + "field(\"T\",real,2,2,5)\nfield(\"U\",real,3,2,5)\nformula(\"T\",\"U\")\n" +
           "formula(\"U\",\"T + 1\")\n",
       2, ":5:14: the formula depends on itself: T -> U -> T"},
      {"a run-time error in a formula",
       w + f + "field(\"T\",real,2,2,23)\nformula(\"T\",\"1e200 * 1e200\")\n", 2,
       ":4: formula for 'T': Run-time error 1023: Arithmetic result out of range"},
      {"comparisons in a chain",
       w + f + "field(\"T\",real,2,2,23)\nformula(\"T\",\"FirstNo < 2 < 3\")\n", 2,
       ":4:26: comparisons do not chain"},
      {"a function's arguments miscounted",
       w + f + "field(\"T\",real,2,2,23)\nformula(\"T\",\"1 + if(FirstNo, 2)\")\n", 2,
       ":4:18: if takes three arguments"},
      {"a formula form",
       w + f +
           "field(\"T\",real,2,2,23)\nformula(\"T\",\"if(FirstNo >= 0, round(FirstNo, 2), 0)\")\n",
       0, ""},
      {"UTF-8 form", w + f + "txtfield(0,1,10,\"\u00B0 \u03C0 \u2500\")\n", 0, ""},
      {"a character with no code page 437 form",
       w + "txtfield(0,1,10,\"\u00B0\")\ntxtfield(0,1,10,\"\u20AC\")\n" + f, 2,
       ":3: the character U+20AC has no code page 437 form"},
  };
  // A new folder for each row keeps one row's form.fmt from being found by the row that has no
  // file.
  for (const auto& r : rows) {
    workdir dir;
    // No value and an empty string are different cases: the first leaves the file missing, the
    // second creates an empty one, and each has its own message.
    if (r.form) std::ofstream(dir.path() / "form.fmt", std::ios::binary) << *r.form;
    const ran got = runplain({"--check", "form.fmt"}, dir.path());
    EXPECT_EQ(got.status, r.status) << r.label << '\n' << got.err;
    EXPECT_EQ(got.out, "") << r.label;
    // A row with an empty line expects complete silence, without even the program's name.
    EXPECT_EQ(got.err, r.line.empty() ? "" : "quintaro: form.fmt" + r.line + "\n") << r.label;
  }
}

// Run from the source folder, so the forms are checked in place. The option after the file also
// shows that options may follow the operand.
TEST(quintarocommandline, CheckPassesTheExampleForms) {
  for (const char* name : {"LOAN.FMT", "OHM.FMT", "TRIANGLE.FMT", "UNITS.FMT", "BUDGET.FMT"}) {
    // Strict: an example warns of nothing.
    const ran got = runplain({"--check", std::string("forms/examples/") + name, "--strict"},
                             QUINTARO_SOURCE_DIR);
    EXPECT_EQ(got.status, 0) << name << '\n' << got.err;
    EXPECT_EQ(got.err, "") << name;
  }
}

// Wherever the window stands.
bool framedform(const ptysession& t) {
  // The frame's corner and a word of the form's text, sought anywhere on the screen: the window
  // need not stand at the top left here, so fixed cell positions would not do.
  return t.contains("\u250C") && t.contains("Operand");
}

TEST(quintarocommandline, RunsAFormGivenByPathFromAnotherFolder) {
  workdir formdir, elsewhere;
  std::filesystem::copy_file(e2eformsdir / "minimal.fmt", formdir.path() / "calc.fmt");
  // Leads out of one scratch folder into the other, so the loop covers an absolute path and one
  // that depends on the working directory.
  const fs::path relative = fs::relative(formdir.path() / "calc.fmt", elsewhere.path());
  for (const fs::path& file : {formdir.path() / "calc.fmt", relative}) {
    launch how;
    how.program = QUINTARO_BINARY;
    how.workdir = elsewhere.path();
    how.env = terminalenv();
    how.args = {file.string()};
    ptysession t(how);
    // Esc is sent only once the form is shown, so the exit that follows is that of a running form
    // and not of a failed start.
    ASSERT_TRUE(t.waituntil([&] { return framedform(t); }, patience)) << file << '\n' << t.dump();
    t.send("\x1b");
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << file << '\n' << t.dump();
    EXPECT_EQ(st->shellstatus(), 0) << file << '\n' << t.dump();
  }

  // Its faults are reported under the name it was given.
  std::ofstream(formdir.path() / "bad.fmt", std::ios::binary) << "windowsize(5,30)\nbad\n";
  // The second line holds the fault, hence the :2 after the full path. The load fails before a
  // terminal is needed, so a plain run is enough.
  const std::string bad = (formdir.path() / "bad.fmt").string();
  const ran r = runplain({bad}, elsewhere.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quintaro: " + bad + ":2: unknown record name 'bad'\n");
}

// The same form is stored once as UTF-8 and once as code page 437; both must be decoded to the
// same characters.
TEST(quintarocommandline, Utf8FormAndItsCodePage437TwinPaintTheSameScreen) {
  std::vector<std::string> screens;
  for (const char* twin : {"twin-utf8.fmt", "twin-cp437.fmt"}) {
    workdir dir;
    launch how;
    how.program = QUINTARO_BINARY;
    how.workdir = dir.path();
    how.env = terminalenv();
    how.args = {(e2eformsdir / twin).string()};
    ptysession t(how);
    ASSERT_TRUE(t.waituntil([&] { return t.contains("sin X\u00B0"); }, patience)) << twin << '\n'
                                                                                  << t.dump();
    // The awaited text can appear before the rest of the form, so the screen is copied only after
    // 200 ms without output.
    ASSERT_TRUE(t.waitquiet(milliseconds(200), patience));
    screens.push_back(t.screentext());
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << twin;
  }
  // Both entries exist here, because a failed ASSERT in the loop leaves the test at once.
  EXPECT_EQ(screens[0], screens[1]);
  // Equality alone would also hold if both twins were decoded wrongly in the same way, so the
  // expected characters are looked for as well. One screen is enough, as the two were just
  // compared.
  EXPECT_NE(screens[0].find("\u03C0 \u00B0 \u00B2"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("r\u00E9sum\u00E9"), std::string::npos) << screens[0];
}

}  // namespace
}  // namespace quintaro::e2e
