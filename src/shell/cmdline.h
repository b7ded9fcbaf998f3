#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quintaro {

// What the command line asks for.
enum class command : std::uint8_t { run, help, version, list, check, print };

struct invocation {
  command what = command::run;
  std::optional<std::string> file;  // a path or a form's name; none: QUINTARO.FMT
};

// One option. `argument` names the form file the option takes ("" for none):
// what follows '=' after the long name, or the next argument unless that is
// "--", or else the FILE given elsewhere. An `immediate` option is carried out
// instead of everything else, once every argument has been read and is sound.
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
     "check that the form FILE would run (no terminal needed)"},
    {"", "--print", command::print, "", false,
     "after F10, print the active field on standard output"},
};

// The arguments after the program's name: what to do, or one line saying
// what is wrong with them.
std::variant<invocation, std::string> parsecommandline(std::span<const std::string_view> args);

// The text of --help.
std::string helptext();
// The text of --version, GNU style.
std::string versiontext(std::string_view version, std::string_view copyrightyear);

}  // namespace quintaro
