/*
 * Runs argument lists through parsecommandline and compares each outcome, success or error, with
 * one line of text. describe makes that line from the parsed variant, so a single table can hold
 * both kinds of outcome and a new case is one more row. The remaining tests check the help text
 * against the options table and a line width, and the version text word for word.
 */
#include "shell/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quintaro {
namespace {

// Writes the parts in a fixed order, whatever order the arguments came in, and leaves out what is
// not set. The arguments A=1 --eval loan B=2 give "eval loan {A=1} {B=2}", where the form comes
// first but the settings keep their own order.
std::string describe(const std::variant<invocation, std::string>& parsed) {
  // The string alternative is the error message. Once it is ruled out, the std::get below cannot
  // throw.
  if (const auto* bad = std::get_if<std::string>(&parsed)) return "error: " + *bad;
  const auto& inv = std::get<invocation>(parsed);
  // Indexed by the numeric value of inv.what, so the words must stand in the order of its
  // enumerators. A kind added there needs its word at the same position here, or later rows show
  // the wrong word or read past the end.
  static constexpr const char* names[] = {"run",   "help", "version", "list",    "check",
                                          "print", "-e",   "eval",    "history", "plot"};
  std::string out = names[static_cast<int>(inv.what)];
  // An empty name still counts as given: --check= yields "check " with a trailing blank, while a
  // missing file adds nothing.
  if (inv.file) out += " " + *inv.file;
  // The brackets keep empty and blank-holding expressions apart: -e2+3 followed by -e and an empty
  // argument gives " [2+3] []".
  for (const auto& e : inv.expressions) out += " [" + e + "]";
  for (const auto& s : inv.settings) out += " {" + s + "}";
  if (inv.json) out += " json";
  if (inv.clear) out += " clear";
  if (inv.fresh) out += " fresh";
  if (inv.theme) out += " theme=" + *inv.theme;
  if (inv.csv) out += " csv";
  // The pairs hold pointers to the optional members, so one star reaches the optional and the
  // second its text.
  for (const auto& [given, name] : {std::pair{&inv.fields, "fields"}, std::pair{&inv.plot, "plot"},
                                    std::pair{&inv.svg, "svg"}, std::pair{&inv.size, "size"}})
    if (*given) out += " " + std::string(name) + "=" + **given;
  return out;
}

// Several rows pin down which argument wins. Of --help and --version the first given counts, and
// of two themes the last. A repeated --print or --json is accepted. When two options clash, the
// message does not follow the order given: --csv --json is reported as '--json' and '--csv'.
TEST(CommandLine, ParsesTheOptionsOfTheTable) {
  struct row {
    std::vector<std::string_view> args;
    std::string parsed;
  };
  // The first "--" ends the options and is not itself an operand, so "--check -- --" checks a file
  // named "--", while "--check --" has no file left and fails. The value of --check or --eval may
  // also be an operand standing before the option, as in "x.fmt --check". With --eval, --plot only
  // adds to the evaluation; alone it becomes the action itself, and its operands must then be
  // settings.
  const row rows[] = {
      {{}, "run"},
      {{"calc.fmt"}, "run calc.fmt"},
      {{"/usr/share/quintaro/QUINTARO.FMT"}, "run /usr/share/quintaro/QUINTARO.FMT"},
      {{"-"}, "run -"},
      {{"--", "--help"}, "run --help"},
      {{"--", "-x", "y"}, "error: extra operand 'y'"},
      {{"-h"}, "help"},
      {{"--help"}, "help"},
      {{"--help", "--version"}, "help"},
      {{"--version", "--help"}, "version"},
      {{"--help", "x.fmt"}, "help"},
      {{"--version"}, "version"},
      {{"--list"}, "list"},
      {{"--list", "--help"}, "list"},
      {{"x.fmt", "--version"}, "version"},
      {{"--check", "x.fmt"}, "check x.fmt"},
      {{"--check=x.fmt"}, "check x.fmt"},
      {{"--check", "--help"}, "check --help"},
      {{"--check", "-x"}, "check -x"},
      {{"--check", "--", "-x"}, "check -x"},
      {{"--check", "--", "--"}, "check --"},
      {{"x.fmt", "--check"}, "check x.fmt"},
      {{"--", "x.fmt", "--check"}, "error: extra operand '--check'"},
      {{"--check", "--"}, "error: option '--check' needs a FILE"},
      {{"--check="}, "check "},
      {{"--check"}, "error: option '--check' needs a FILE"},
      {{"--check", "a", "b"}, "error: extra operand 'b'"},
      {{"a", "--check", "b"}, "error: extra operand 'b'"},
      {{"a", "b"}, "error: extra operand 'b'"},
      {{"--print"}, "print"},
      {{"--print", "calc.fmt"}, "print calc.fmt"},
      {{"calc.fmt", "--print"}, "print calc.fmt"},
      {{"--print", "--print"}, "print"},
      {{"--print=x"}, "error: option '--print' takes no argument"},
      {{"--print", "--check", "x"}, "error: options '--print' and '--check' cannot be combined"},
      {{"--print", "--help"}, "help"},
      {{"--bogus"}, "error: unrecognized option '--bogus'"},
      {{"--bogus=1"}, "error: unrecognized option '--bogus'"},
      {{"-x", "--help"}, "error: unrecognized option '-x'"},
      {{"-hh"}, "error: unrecognized option '-hh'"},
      {{"--he"}, "error: unrecognized option '--he'"},
      {{"-help"}, "error: unrecognized option '-help'"},
      {{"--help=x"}, "error: option '--help' takes no argument"},
      {{"-h=x"}, "error: unrecognized option '-h=x'"},
      // Every argument is read first: a fault anywhere wins over --help and --version.
      {{"--help", "--bogus", "a", "b"}, "error: unrecognized option '--bogus'"},
      {{"--version", "--bogus"}, "error: unrecognized option '--bogus'"},
      {{"--bogus", "--version"}, "error: unrecognized option '--bogus'"},
      {{"--help", "a", "b"}, "error: extra operand 'b'"},
      {{"--help", "--check"}, "error: option '--check' needs a FILE"},
      {{"--version", "--print", "--check", "x"},
       "error: options '--print' and '--check' cannot be combined"},
      {{"--version", "--print=1"}, "error: option '--print' takes no argument"},
      // -e takes the next argument whatever it starts with, and repeats.
      {{"-e", "2^10"}, "-e [2^10]"},
      {{"-e", "-", "-e", "-1", "--expression", "--help", "--expression=3"},
       "-e [-] [-1] [--help] [3]"},
      {{"-e2+3", "-e", ""}, "-e [2+3] []"},
      {{"-e"}, "error: option '-e' needs an EXPR"},
      {{"-e", "--"}, "error: option '-e' needs an EXPR"},
      {{"-e", "1", "x.fmt"}, "error: extra operand 'x.fmt'"},
      {{"x.fmt", "-e", "1"}, "error: extra operand 'x.fmt'"},
      {{"-e", "1", "--check", "x"},
       "error: options '--expression' and '--check' cannot be combined"},
      {{"-e", "1", "--help"}, "help"},
      // --eval takes its FORM, wherever it stands, then the settings.
      {{"--eval", "loan"}, "eval loan"},
      {{"--eval", "loan", "A=1", "B=", "C==2"}, "eval loan {A=1} {B=} {C==2}"},
      {{"A=1", "--eval", "loan", "B=2"}, "eval loan {A=1} {B=2}"},
      {{"loan", "--json", "--eval", "--", "A=1"}, "eval loan {A=1} json"},
      {{"--eval=loan", "--json", "A=1"}, "eval loan {A=1} json"},
      {{"--eval", "--", "-x.fmt", "-y=1"}, "eval -x.fmt {-y=1}"},
      {{"--eval", "loan", "A"}, "error: argument 'A' is not NAME=VALUE"},
      {{"--eval"}, "error: option '--eval' needs a FORM"},
      {{"--eval", "loan", "--print"}, "error: options '--eval' and '--print' cannot be combined"},
      {{"--json"}, "error: option '--json' goes only with '--eval' or '--history'"},
      {{"-e", "1", "--json"}, "error: option '--json' goes only with '--eval' or '--history'"},
      {{"--json=1", "--eval", "loan"}, "error: option '--json' takes no argument"},
      // An option that takes one argument is refused when given twice.
      {{"--eval", "x", "--eval", "y"}, "error: option '--eval' is given twice"},
      {{"--eval=x", "--eval", "x"}, "error: option '--eval' is given twice"},
      {{"--check", "a", "--check", "b"}, "error: option '--check' is given twice"},
      {{"--eval", "f", "--fields", "A", "--fields=B"}, "error: option '--fields' is given twice"},
      {{"--plot", "x", "--plot", "y", "x=1:2"}, "error: option '--plot' is given twice"},
      {{"--eval", "f", "--json", "--json"}, "eval f json"},
      // The tables and the plots.
      {{"--eval", "loan", "--csv", "Rate=1:9"}, "eval loan {Rate=1:9} csv"},
      {{"--eval", "loan", "--fields", "A,B", "Rate=1:9"}, "eval loan {Rate=1:9} fields=A,B"},
      {{"--eval", "loan", "--plot=Payment", "Rate=1:9", "--size", "60x20", "--svg", "p.svg"},
       "eval loan {Rate=1:9} plot=Payment svg=p.svg size=60x20"},
      {{"--plot", "x^2 - 2", "x=-3:3"}, "plot {x=-3:3} plot=x^2 - 2"},
      {{"x=-3:3", "--plot", "-x"}, "plot {x=-3:3} plot=-x"},
      {{"--plot", "x", "x.fmt"}, "error: argument 'x.fmt' is not NAME=VALUE"},
      {{"--plot"}, "error: option '--plot' needs FIELDS"},
      {{"--eval", "f", "--csv", "--json"},
       "error: options '--json' and '--csv' cannot be combined"},
      {{"--csv"}, "error: option '--csv' goes only with '--eval'"},
      {{"--fields", "A", "-e", "1"}, "error: option '--fields' goes only with '--eval'"},
      {{"--eval", "f", "--plot", "A", "--csv"},
       "error: options '--csv' and '--plot' cannot be combined"},
      {{"--svg", "a.svg", "--eval", "f"}, "error: option '--svg' goes only with '--plot'"},
      {{"--size", "9x9"}, "error: option '--size' goes only with '--plot'"},
      {{"--plot", "x", "-e", "1"}, "error: options '--expression' and '--plot' cannot be combined"},
      {{"--theme", "terminal"}, "run theme=terminal"},
      {{"--theme=classic", "--print", "loan"}, "print loan theme=classic"},
      {{"calc.fmt", "--theme", "classic", "--theme=terminal"}, "run calc.fmt theme=terminal"},
      {{"--theme", "dark"}, "error: invalid theme 'dark' (classic or terminal)"},
      {{"--theme"}, "error: option '--theme' needs a NAME"},
      {{"--theme=terminal", "-e", "1"},
       "error: option '--theme' goes only with the full-screen program"},
      {{"--theme", "terminal", "--help"}, "help"},
      // --history takes FORM as an operand, if any; --clear and --fresh qualify.
      {{"--history"}, "history"},
      {{"--history", "loan", "--json"}, "history loan json"},
      {{"--clear", "--history", "loan"}, "history loan clear"},
      {{"--history", "a", "b"}, "error: extra operand 'b'"},
      {{"--clear"}, "error: option '--clear' goes only with '--history'"},
      {{"--fresh", "loan"}, "run loan fresh"},
      {{"--print", "--fresh"}, "print fresh"},
      {{"--fresh", "--eval", "loan"}, "error: option '--fresh' goes only with a form that runs"},
      {{"--history", "--eval", "loan"},
       "error: options '--history' and '--eval' cannot be combined"},
  };
  for (const auto& r : rows) {
    // The arguments joined by blanks, to tell which row failed; the row without arguments has an
    // empty label.
    std::string label;
    for (auto a : r.args) label += std::string(a) + " ";
    EXPECT_EQ(describe(parsecommandline(r.args)), r.parsed) << label;
  }
}

TEST(CommandLine, HelpListsEveryOptionAndWhereFormsAreFound) {
  const std::string help = helptext();
  EXPECT_TRUE(help.starts_with("Usage: quintaro [FILE]\n")) << help;
  // Walks the parser's own table, so an option added there without a mention in the help text
  // fails here.
  for (const auto& o : options) EXPECT_NE(help.find(o.longname), std::string::npos) << o.longname;
  for (const char* place : {"current folder", "$XDG_CONFIG_HOME/quintaro", "installed", "Keys: "})
    EXPECT_NE(help.find(place), std::string::npos) << place;
  std::size_t start = 0;
  // Measures each line without its newline: in "ab\ncd\n" the first runs from 0 to 2 and the next
  // from 3 to 5, both of length 2. The limit of 79 counts bytes, not screen columns. Text after
  // the last newline would go unmeasured, but the check below requires the help to end with one.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  EXPECT_TRUE(help.ends_with("\n\nReport faults to: " + std::string(faultaddress) + "\n")) << help;
}

TEST(CommandLine, VersionFollowsTheGnuConvention) {
  // Version and year are arguments, so the expected text stays the same whatever the build or the
  // date. By the convention the first line is the program's name and then its version, which
  // scripts can read after the last blank.
  EXPECT_EQ(versiontext("1.2.3", "2031"),
            "quintaro 1.2.3\n"
            "Copyright (C) 2031 The Quintaro developers.\n"
            "License MIT <https://opensource.org/license/mit>: free to change and redistribute.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
}  // namespace quintaro
