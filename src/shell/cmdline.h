#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quintaro {

// What the command line asks for. From `json` on they are no commands of
// their own but qualify one: `json`, `csv`, `raw` and `fields` --eval's
// output (JSON, CSV, the values behind the formats, which fields; JSON
// --history's too), `strict` --check (fail on a warning too), `clear`
// --history (forget), `fresh` a run (the form from its file alone), and the
// plot (of --eval's fields, or of an expression on its own, `plot`) with its
// file and size; `theme` names the look of the full-screen program.
enum class command : std::uint8_t {
  run,
  help,
  version,
  list,
  check,
  print,
  expression,
  eval,
  history,
  plot,
  json,
  raw,
  strict,
  clear,
  fresh,
  theme,
  csv,
  fields,
  svg,
  size,
};

struct invocation {
  command what = command::run;
  std::optional<std::string> file;       // a path or a form's name; none: QUINTARO.FMT
  std::vector<std::string> expressions;  // -e, in order; "-" for standard input
  std::vector<std::string> settings;     // --eval's and --plot's NAME=VALUE operands, in order
  bool json = false;
  bool raw = false;
  bool strict = false;
  bool csv = false;
  std::optional<std::string> fields;  // --fields A,B
  std::optional<std::string> plot;    // --plot FIELD,... (with --eval) or EXPR
  std::optional<std::string> svg;     // --svg FILE
  std::optional<std::string> size;    // --size COLSxROWS
  bool clear = false;                 // --history --clear
  bool fresh = false;                 // the form from its file alone
  std::optional<std::string> theme;   // --theme: "classic" or "terminal"
};

// One option. `argument` names what the option takes ("" for none): what
// follows '=' after the long name (or the short name itself), or the next
// argument unless that is "--", or else (a FILE or FORM) the one given
// elsewhere. An EXPR is one more expression, so its option may repeat; any
// other option with an argument is refused when given twice. An
// `immediate` option is carried out instead of everything else, once every
// argument has been read and is sound.
struct cmdoption {
  std::string_view shortname;  // "" for none
  std::string_view longname;
  command what;
  std::string_view argument;
  bool immediate;
  std::string_view summary;
};

// Every option; a new one is a new row, and --help lists it from here.
inline constexpr cmdoption options[] = {
    {"-h", "--help", command::help, "", true, "show this help and end"},
    {"", "--version", command::version, "", true, "show the name and version and end"},
    {"", "--list", command::list, "", true, "list the forms that run by name and end"},
    {"", "--check", command::check, "FILE", false,
     "check that the form FILE would run (needs no terminal)"},
    {"", "--print", command::print, "", false,
     "after F10, print the active field on standard output"},
    {"-e", "--expression", command::expression, "EXPR", false,
     "print the value of EXPR ('-': one a line from stdin)"},
    {"", "--eval", command::eval, "FORM", false,
     "set fields NAME=VALUE, print every field of FORM"},
    {"", "--json", command::json, "", false, "with --eval or --history: print JSON instead"},
    {"", "--raw", command::raw, "", false, "with --eval: print the values, not their formats"},
    {"", "--strict", command::strict, "", false, "with --check: fail on any warning too"},
    {"", "--history", command::history, "", false,
     "print the results taken (of FORM only, when given)"},
    {"", "--clear", command::clear, "", false, "with --history: forget them instead"},
    {"", "--fresh", command::fresh, "", false, "start the form from its file, not as kept"},
    {"", "--theme", command::theme, "NAME", false, "the look: classic (the default) or terminal"},
    {"", "--csv", command::csv, "", false, "with --eval: print the table of a sweep as CSV"},
    {"", "--fields", command::fields, "A,B", false, "with --eval: print only the fields A, B"},
    {"", "--plot", command::plot, "FIELDS", false,
     "plot --eval's FIELDS (or alone an EXPR) over a sweep"},
    {"", "--svg", command::svg, "FILE", false, "with --plot: write the plot to FILE as SVG"},
    {"", "--size", command::size, "COLSxROWS", false, "with --plot: the size of the plot"},
};

// The arguments after the program's name: what to do, or one line saying
// what is wrong with them.
std::variant<invocation, std::string> parsecommandline(std::span<const std::string_view> args);

// Where faults are reported: the project's role address, the one of its
// packages' Maintainer field (a distribution puts its own tracker here).
inline constexpr std::string_view faultaddress = "quintaro@packages.invalid";

// The text of --help; its last line says where to report faults.
std::string helptext();
// The text of --version, GNU style.
std::string versiontext(std::string_view version, std::string_view copyrightyear);

}  // namespace quintaro
