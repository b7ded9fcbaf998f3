#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

// The folders forms are looked for in, besides the current one, in order.
struct formplaces {
  std::optional<std::filesystem::path> user;      // the user's own forms
  std::vector<std::filesystem::path> siteconfig;  // the site's, $XDG_CONFIG_DIRS
  std::filesystem::path installed;                // the installed calculator
  std::filesystem::path examples;                 // the installed examples
  std::vector<std::filesystem::path> sitedata;    // the site's, $XDG_DATA_DIRS
};

// The user's folder is $XDG_CONFIG_HOME/quintaro, or ~/.config/quintaro when
// that is unset, empty or relative (XDG: such a value is ignored); none
// without a home either. The installed folders lie beside the program that
// runs: `datafrombin` (e.g. "../share/quintaro") from the program's folder.
// The site's folders are quintaro/ of each absolute entry of XDG_CONFIG_DIRS
// (/etc/xdg when unset or empty), after the user's, and of XDG_DATA_DIRS
// (/usr/local/share:/usr/share), after the installed ones; a folder already
// searched is left out. A null pointer stands for an unset variable.
formplaces findplaces(const char* xdgconfighome, const char* home,
                      const std::filesystem::path& program, std::string_view datafrombin,
                      const char* xdgconfigdirs, const char* xdgdatadirs);

// The form to run without a FILE: QUINTARO.FMT of the current folder, of the
// user's folder, of the site's configuration, the installed one or the
// site's data, the first that is a regular file (a FIFO or a device would
// block or never end); none when there is none of these.
std::optional<std::filesystem::path> defaultform(const formplaces& places);

// A form that can be run by name: its name (the file name without .FMT, in
// lower case), its file, and the first fixed text of the form (code page
// 437, blanks cut; empty when there is none or the form does not load).
struct namedform {
  std::string name;
  std::filesystem::path file;
  std::string title;
};

// Every form of the user's folder, then of the site's and installed ones: each regular file
// whose name ends in .FMT in any case, a name listed once, where it is found
// first (in a folder, in the order of the file names).
std::vector<namedform> listforms(const formplaces& places, bool withtitles = true);

// Whether `arg` is looked up by name: it holds no '/' and no file of that
// name is in the current folder.
bool isformname(std::string_view arg);

// The form called `name`, regardless of case, with or without .FMT.
std::optional<std::filesystem::path> formbyname(std::string_view name, const formplaces& places);

// The refusals when nothing is found: they name the places looked in (of
// the site's folders, those that exist).
std::string nodefaultform(const formplaces& places);
std::string noformnamed(std::string_view name, const formplaces& places);

}  // namespace quintaro
