#include "shell/cmdline.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace quintaro {

namespace {

const cmdoption* findoption(std::string_view name) {
  const auto it = std::find_if(std::begin(options), std::end(options), [&](const cmdoption& o) {
    return name == o.longname || (!o.shortname.empty() && name == o.shortname);
  });
  return it == std::end(options) ? nullptr : it;
}

std::string_view nameof(command c) {
  for (const cmdoption& o : options)
    if (o.what == c) return o.longname;
  return "";
}

// Standard error makes the user's own texts printable.
std::string named(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace

std::variant<invocation, std::string> parsecommandline(std::span<const std::string_view> args) {
  invocation inv;
  // The first of --help and --version, carried out only once every argument is sound.
  std::optional<command> shown;
  const auto takefile = [&](std::string_view file) -> std::optional<std::string> {
    if (inv.file) return "extra operand " + named(file);
    inv.file = std::string(file);
    return std::nullopt;
  };
  bool optionsdone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsdone || arg.size() < 2 || arg.front() != '-') {
      if (auto bad = takefile(arg)) return *bad;
      continue;
    }
    if (arg == "--") {
      optionsdone = true;
      continue;
    }
    // --name=value for long names only.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const cmdoption* o = findoption(name);
    if (o == nullptr) return "unrecognized option " + named(name);
    if (o->argument.empty() && equals != std::string_view::npos)
      return "option " + named(name) + " takes no argument";
    if (o->immediate) {
      if (!shown) shown = o->what;
      continue;
    }
    if (inv.what != command::run && inv.what != o->what)
      return "options " + named(nameof(inv.what)) + " and " + named(o->longname) +
             " cannot be combined";
    inv.what = o->what;
    if (o->argument.empty()) continue;
    if (equals != std::string_view::npos) {
      if (auto bad = takefile(arg.substr(equals + 1))) return *bad;
    } else if (i + 1 < args.size() && args[i + 1] != "--") {
      // As usual, the next argument is the option's, whatever it starts with.
      if (auto bad = takefile(args[++i])) return *bad;
    }
    // Otherwise the FILE given elsewhere (before it, or after --) is the option's.
  }
  for (const cmdoption& o : options)
    if (o.what == inv.what && !o.argument.empty() && !inv.file)
      return "option " + named(o.longname) + " needs a " + std::string(o.argument);
  if (shown) return invocation{*shown, std::nullopt};
  return inv;
}

std::string helptext() {
  std::string text =
      "Usage: quintaro [FILE]\n"
      "       quintaro --print [FILE]\n"
      "       quintaro OPTION\n"
      "A full-screen scientific calculator for text terminals. It runs the form\n"
      "FILE; without one, QUINTARO.FMT of the current folder, else of\n"
      "$XDG_CONFIG_HOME/quintaro (~/.config/quintaro), else the installed one.\n"
      "A FILE without '/' that is no file here is a form's name (see --list).\n"
      "\n";
  for (const cmdoption& o : options) {
    std::string left = o.shortname.empty() ? "    " : std::string(o.shortname) + ", ";
    left += o.longname;
    if (!o.argument.empty()) left += " " + std::string(o.argument);
    left.resize(std::max<std::size_t>(left.size() + 2, 20), ' ');
    text += "  " + left + std::string(o.summary) + "\n";
  }
  text +=
      "\n"
      "Keys: Tab, arrows, Home, End move; Enter stores/recalls Memory; Esc, F10 end.\n";
  return text;
}

std::string versiontext(std::string_view version, std::string_view copyrightyear) {
  return "quintaro " + std::string(version) + "\nCopyright (C) " + std::string(copyrightyear) +
         " The Quintaro developers.\n"
         "License MIT <https://opensource.org/license/mit>: free to change and redistribute.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quintaro
