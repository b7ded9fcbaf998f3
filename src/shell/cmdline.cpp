/*
 * Turns the program's arguments into one invocation or a one-line reason for refusing them, and
 * builds the texts of --help and --version. The parser reads the arguments once from left to
 * right, looking each option up in the options table and setting a flag, a qualifier's text or the
 * single command, while plain arguments collect as operands. Whether the options fit together is
 * judged only after that pass, so their order on the command line does not matter. The operands
 * are then shared out as the file and the settings, according to the command found.
 */
#include "shell/cmdline.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace quintaro {

namespace {

// The flag that an option of no command of its own sets.
bool* flagof(invocation& inv, command c) {
  // A null result tells the parser that the option is no plain switch and must be handled as a
  // theme, a qualifier or a command.
  switch (c) {
    case command::json:
      return &inv.json;
    case command::raw:
      return &inv.raw;
    case command::strict:
      return &inv.strict;
    case command::clear:
      return &inv.clear;
    case command::fresh:
      return &inv.fresh;
    case command::csv:
      return &inv.csv;
    default:
      return nullptr;
  }
}

const cmdoption* findoption(std::string_view name) {
  const auto it = std::find_if(std::begin(options), std::end(options), [&](const cmdoption& o) {
    // An empty shortname stands for no short form, so it must not count as a match for an empty
    // name.
    return name == o.longname || (!o.shortname.empty() && name == o.shortname);
  });
  return it == std::end(options) ? nullptr : it;
}

// command::run has no row in the table and gives "", so callers quote the result only once another
// command is set.
std::string_view nameof(command c) {
  for (const cmdoption& o : options)
    if (o.what == c) return o.longname;
  return "";
}

// Standard error makes the user's own texts printable.
std::string named(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Where a qualifying option keeps its argument; none for the commands.
std::optional<std::string>* qualifierof(invocation& inv, command c) {
  switch (c) {
    case command::fields:
      return &inv.fields;
    case command::plot:
      return &inv.plot;
    case command::svg:
      return &inv.svg;
    case command::size:
      return &inv.size;
    default:
      return nullptr;
  }
}

// What the qualifying options go with, once every argument is read.
std::optional<std::string> qualifierfault(const invocation& inv) {
  const bool eval = inv.what == command::eval;
  // The first fault found is the one reported, so the order of these checks decides the message
  // when several apply.
  if (inv.json && inv.csv) return "options '--json' and '--csv' cannot be combined";
  if (inv.raw && inv.json) return "options '--raw' and '--json' cannot be combined";
  if (inv.strict && inv.what != command::check) return "option '--strict' goes only with '--check'";
  if (inv.json && !eval && inv.what != command::history)
    return "option '--json' goes only with '--eval' or '--history'";
  for (const auto& [given, name] :
       {std::pair{inv.json, "--json"}, std::pair{inv.csv, "--csv"}, std::pair{inv.raw, "--raw"},
        std::pair{inv.fields.has_value(), "--fields"}}) {
    if (!given) continue;
    // --json is let through here because the check above has already limited it to --eval and
    // --history; the other three need --eval.
    if (!eval && std::string_view(name) != "--json")
      return "option " + named(name) + " goes only with '--eval'";
    if (inv.plot) return "options " + named(name) + " and '--plot' cannot be combined";
  }
  // A lone --plot has become command::plot by now, so what remains here is a named command such as
  // --check.
  if (inv.plot && inv.what != command::eval && inv.what != command::plot)
    return "options " + named(nameof(inv.what)) + " and '--plot' cannot be combined";
  for (const auto& [given, name] :
       {std::pair{inv.svg.has_value(), "--svg"}, std::pair{inv.size.has_value(), "--size"}})
    if (given && !inv.plot) return "option " + named(name) + " goes only with '--plot'";
  return std::nullopt;
}

}  // namespace

std::variant<invocation, std::string> parsecommandline(std::span<const std::string_view> args) {
  invocation inv;
  // The first of --help and --version, carried out only once every argument is sound.
  std::optional<command> shown;
  // The operands in order, the FILE or FORM an option took where the option stood.
  std::vector<std::string_view> operands;
  // The place in operands of the FILE or FORM that --check or --eval took itself. It is set at
  // most once, since a second such option is refused as a repeat or a conflict.
  std::optional<std::size_t> optionoperand;
  bool optionsdone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument are shorter than two characters and so count as operands,
    // as does everything after "--".
    if (optionsdone || arg.size() < 2 || arg.front() != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsdone = true;
      continue;
    }
    // --name=value for long names only; a short name's value may follow it
    // at once (-e2+3).
    std::size_t valueat = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    std::string_view name = arg.substr(0, valueat);
    const cmdoption* o = findoption(name);
    // For "-e2+3" the whole argument matches no option, but its first two characters do and "-e"
    // takes an argument; valueat = 1 then makes substr(valueat + 1) yield "2+3". A short option
    // without an argument is not split, so "-hx" stays unrecognized.
    if (o == nullptr && !arg.starts_with("--")) {
      const cmdoption* shortone = findoption(arg.substr(0, 2));
      if (shortone != nullptr && !shortone->argument.empty()) {
        o = shortone;
        name = arg.substr(0, 2);
        valueat = 1;  // the value starts right after it
      }
    }
    if (o == nullptr) return "unrecognized option " + named(name);
    // Even an empty value counts, so "--json=" is refused.
    if (o->argument.empty() && valueat != std::string_view::npos)
      return "option " + named(name) + " takes no argument";
    if (o->immediate) {
      // The first immediate option wins, and reading goes on so that a bad argument after it is
      // still reported.
      if (!shown) shown = o->what;
      continue;
    }
    // Switches leave before the conflict check below, so they may stand before or after their
    // command and may be repeated.
    if (bool* flag = flagof(inv, o->what)) {
      *flag = true;
      continue;
    }
    if (o->what == command::theme) {
      std::optional<std::string_view> value;
      if (valueat != std::string_view::npos)
        value = arg.substr(valueat + 1);
      else if (i + 1 < args.size())
        value = args[++i];
      if (!value) return "option " + named(name) + " needs a NAME";
      // The name is checked while reading, so inv.theme can hold nothing but one of these two
      // words.
      if (*value != "classic" && *value != "terminal")
        return "invalid theme " + named(*value) + " (classic or terminal)";
      inv.theme = std::string(*value);
      continue;
    }
    std::optional<std::string>* qualifier = qualifierof(inv, o->what);
    // A null qualifier means the option is a command, and only one command may be given. The same
    // one may come again, which lets -e repeat.
    if (qualifier == nullptr && inv.what != command::run && inv.what != o->what)
      return "options " + named(nameof(inv.what)) + " and " + named(o->longname) +
             " cannot be combined";
    // This has to come before inv.what is set below, or the first --eval or --check would already
    // look like a second one.
    if (o->what != command::expression && !o->argument.empty() &&
        (qualifier ? qualifier->has_value() : inv.what == o->what))
      return "option " + named(o->longname) + " is given twice";
    if (qualifier == nullptr) inv.what = o->what;
    if (o->argument.empty()) continue;
    std::optional<std::string_view> value;
    // "--fields=" gives an empty but present value, which satisfies the option and makes a second
    // --fields a repeat.
    if (valueat != std::string_view::npos)
      value = arg.substr(valueat + 1);
    else if (i + 1 < args.size() && args[i + 1] != "--")
      // As usual, the next argument is the option's, whatever it starts with.
      value = args[++i];
    if (o->what == command::expression) {
      if (!value) return "option " + named(name) + " needs an " + std::string(o->argument);
      inv.expressions.emplace_back(*value);
    } else if (qualifier) {
      if (!value) return "option " + named(name) + " needs " + std::string(o->argument);
      *qualifier = std::string(*value);
    } else if (value) {
      // The size before the push is the index the value is about to get.
      optionoperand = operands.size();
      operands.push_back(*value);
    }
    // Otherwise the FILE given elsewhere (before it, or after --) is the option's.
  }
  // --plot alone plots an expression over the sweeps that follow.
  if (inv.plot && inv.what == command::run) inv.what = command::plot;
  // The switch to command::plot above must come first: with inv.what still at run, a lone --plot
  // EXPR would be refused here.
  if (auto bad = qualifierfault(inv)) return std::move(*bad);
  if (inv.clear && inv.what != command::history)
    return "option '--clear' goes only with '--history'";
  if (inv.fresh && inv.what != command::run && inv.what != command::print)
    return "option '--fresh' goes only with a form that runs";
  if (inv.theme && inv.what != command::run && inv.what != command::print)
    return "option '--theme' goes only with the full-screen program";
  // Brings the FORM to the front and keeps the settings in order. For "A=1 --eval FORM B=2" the
  // operands are A=1, FORM, B=2 with optionoperand 1, and the rotation gives FORM, A=1, B=2. When
  // --eval took no value itself, the first operand is the FORM already.
  if (inv.what == command::eval && optionoperand)
    std::rotate(operands.begin(), operands.begin() + static_cast<std::ptrdiff_t>(*optionoperand),
                operands.begin() + static_cast<std::ptrdiff_t>(*optionoperand) + 1);
  // -e and a plot of its own take no FILE; --eval takes its settings after its FORM.
  const bool sweeps = inv.what == command::eval || inv.what == command::plot;
  // The number of leading operands that are a file; whatever follows them is a setting or one too
  // many.
  const std::size_t files = inv.what == command::expression || inv.what == command::plot ? 0 : 1;
  for (std::size_t k = files; k < operands.size(); ++k) {
    if (!sweeps) return "extra operand " + named(operands[k]);
    if (operands[k].find('=') == std::string_view::npos)
      return "argument " + named(operands[k]) + " is not NAME=VALUE";
    inv.settings.emplace_back(operands[k]);
  }
  if (files == 1 && !operands.empty()) inv.file = std::string(operands.front());
  // Catches --check and --eval left without an operand. -e and --plot are exempt because their
  // EXPR is kept in expressions and plot, not in file.
  for (const cmdoption& o : options)
    if (o.what == inv.what && !o.argument.empty() && o.what != command::expression &&
        o.what != command::plot && !inv.file)
      return "option " + named(o.longname) + " needs a " + std::string(o.argument);
  // Reached only when all the checks have passed, so "--help --clear" is still an error. The
  // answer is a new invocation, so none of the other options read reach the caller.
  if (shown) {
    invocation immediate;
    immediate.what = *shown;
    return immediate;
  }
  return inv;
}

std::string helptext() {
  std::string text =
      "Usage: quintaro [FILE]\n"
      "       quintaro --print [FILE]\n"
      "       quintaro -e EXPR...\n"
      "       quintaro --eval FORM [--json|--raw] [NAME=VALUE]...\n"
      "       quintaro --eval FORM [--csv|--json|--plot FIELDS] NAME=FROM:TO[:STEP]...\n"
      "       quintaro --plot EXPR NAME=FROM:TO[:STEP]\n"
      "       quintaro --check FILE [--strict]\n"
      "       quintaro --history [--json | --clear] [FORM]\n"
      "       quintaro OPTION\n"
      "A full-screen scientific calculator for text terminals. It runs the form\n"
      "FILE; without one, QUINTARO.FMT of the current folder, else of\n"
      "$XDG_CONFIG_HOME/quintaro (~/.config/quintaro), of the site's\n"
      "$XDG_CONFIG_DIRS/quintaro (/etc/xdg/quintaro), the installed one, or of\n"
      "$XDG_DATA_DIRS/quintaro (/usr/local/share/quintaro, /usr/share/quintaro).\n"
      "A FILE without '/' that is no file here is a form's name (see --list).\n"
      "\n";
  // Four blanks take the place of "-x, " so that the long names line up whether or not there is a
  // short one.
  const auto leftof = [](const cmdoption& o) {
    std::string left = o.shortname.empty() ? "    " : std::string(o.shortname) + ", ";
    left += o.longname;
    if (!o.argument.empty()) left += " " + std::string(o.argument);
    return left;
  };
  std::size_t width = 20;
  // The column is as wide as the longest left part and two blanks, but at least 20. "-e,
  // --expression EXPR" has 21 characters and makes it 23; a longer row in the table widens it by
  // itself.
  for (const cmdoption& o : options) width = std::max(width, leftof(o).size() + 2);
  for (const cmdoption& o : options) {
    std::string left = leftof(o);
    left.resize(width, ' ');
    text += "  " + left + std::string(o.summary) + "\n";
  }
  text +=
      "\n"
      "Keys: Tab, arrows, Home, End move; Enter stores/recalls Memory; Esc, F10 end;\n"
      "PgUp, PgDn recall the results taken before, F2 lists them; F1 every key.\n"
      "\n"
      "Report faults to: " +
      std::string(faultaddress) + "\n";
  return text;
}

// Both values are put in as given, with no check of their form.
std::string versiontext(std::string_view version, std::string_view copyrightyear) {
  return "quintaro " + std::string(version) + "\nCopyright (C) " + std::string(copyrightyear) +
         " The Quintaro developers.\n"
         "License MIT <https://opensource.org/license/mit>: free to change and redistribute.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quintaro
