/*
 * Finds form files by folder and by name. findplaces works out the folders, and listforms walks
 * them in order of precedence, the user's before the installed ones, keeping the first file for
 * each lower-case name. formbyname searches that same list, so a name runs exactly the file that
 * the listing shows for it. defaultform instead probes for one fixed file name and does not look
 * among the examples.
 */
#include "shell/formsearch.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "formdb/formdb.h"
#include "formdb/formfile.h"
#include "shell/loadform.h"

namespace quintaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view formsuffix = ".fmt";

// Names are compared in ASCII lower case, whatever the locale.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool hasformsuffix(std::string_view filename) {
  // The size test comes first so that substr cannot start before the text; it also means that a
  // file called just ".fmt" is no form.
  return filename.size() > formsuffix.size() &&
         lowered(filename.substr(filename.size() - formsuffix.size())) == formsuffix;
}

// The name a file is run by; empty for a file that is no form.
std::string nameoffile(std::string_view filename) {
  if (!hasformsuffix(filename)) return "";
  return lowered(filename.substr(0, filename.size() - formsuffix.size()));
}

// The error code keeps exists from throwing; a path that cannot be examined counts as absent.
bool there(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// The top left fixed text that is not blank, as a title.
std::string titleof(const fs::path& file) {
  formdb db;
  std::string failure;
  // Only the file loader runs here, not loadform, so a form without a window size or with a bad
  // formula can still have a title.
  if (!formfileloader(file.string(), db, failure)) return "";
  const rec::txtfield* first = nullptr;
  for (const auto& t : db.txtfields()) {
    if (t.text.find_first_not_of(' ') == std::string::npos) continue;
    // Row decides before column: row 2, column 5 comes before row 3, column 0. Of two texts at the
    // same place the earlier record stays.
    if (first == nullptr || std::tie(t.row, t.col) < std::tie(first->row, first->col)) first = &t;
  }
  if (first == nullptr) return "";
  const std::string& text = first->text;
  const auto begin = text.find_first_not_of(' ');
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The order is the precedence: listforms keeps the first file it meets for a name.
std::vector<fs::path> searched(const formplaces& places) {
  std::vector<fs::path> folders;
  if (places.user) folders.push_back(*places.user);
  folders.push_back(places.installed);
  folders.push_back(places.examples);
  return folders;
}

// "a", "a or b", "a, b or c".
std::string oneof(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

formplaces findplaces(const char* xdgconfighome, const char* home, const fs::path& program,
                      std::string_view datafrombin) {
  formplaces places;
  // An empty value is not an absolute path either, so it falls through to the home folder.
  if (xdgconfighome != nullptr && fs::path(xdgconfighome).is_absolute())
    places.user = fs::path(xdgconfighome) / "quintaro";
  else if (home != nullptr && *home != '\0')
    places.user = fs::path(home) / ".config" / "quintaro";
  // With the program /usr/bin/quintaro and "../share/quintaro" this gives /usr/share/quintaro.
  places.installed = (program.parent_path() / datafrombin).lexically_normal();
  // A `datafrombin` ending in '/' leaves a path with an empty last part; it is cut so that the
  // folder reads the same either way.
  if (!places.installed.has_filename()) places.installed = places.installed.parent_path();
  places.examples = places.installed / "examples";
  return places;
}

std::optional<fs::path> defaultform(const formplaces& places) {
  // The current folder's form is run under its own name, as always.
  if (there(formfilename)) return fs::path(formfilename);
  if (places.user && there(*places.user / formfilename)) return *places.user / formfilename;
  if (there(places.installed / formfilename)) return places.installed / formfilename;
  return std::nullopt;
}

std::vector<namedform> listforms(const formplaces& places, bool withtitles) {
  std::vector<namedform> forms;
  for (const fs::path& folder : searched(places)) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that is missing or cannot be read sets `error` and adds nothing; the search goes on
    // with the next one.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (!nameoffile(it->path().filename().string()).empty() && it->is_regular_file(ignored))
        files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting settles which of two files differing only in case
    // wins: A.FMT comes before a.fmt.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string name = nameoffile(file.filename().string());
      // `forms` also holds the earlier folders' entries, so a user's form hides an installed one
      // of the same name.
      if (std::any_of(forms.begin(), forms.end(), [&](const auto& f) { return f.name == name; }))
        continue;
      // A title means loading the form, so it is read only on request and only for files that are
      // listed.
      forms.push_back({std::move(name), file, withtitles ? titleof(file) : std::string()});
    }
  }
  return forms;
}

bool isformname(std::string_view arg) {
  if (arg.empty() || arg.find('/') != std::string_view::npos || arg == "." || arg == "..")
    return false;
  std::error_code ignored;
  // The link itself is examined, not its target, so a dangling link counts as a file here and is
  // not looked up by name.
  return !fs::exists(fs::symlink_status(fs::path(arg), ignored));
}

std::optional<fs::path> formbyname(std::string_view name, const formplaces& places) {
  std::string wanted = lowered(name);
  // Both "Loan" and "LOAN.FMT" end up as "loan", the shape listforms gives its names.
  if (hasformsuffix(wanted)) wanted.resize(wanted.size() - formsuffix.size());
  for (const auto& f : listforms(places, false))
    if (f.name == wanted) return f.file;
  return std::nullopt;
}

// The examples folder is left out because defaultform does not search it.
std::string nodefaultform(const formplaces& places) {
  std::vector<std::string> where = {"the current folder"};
  if (places.user) where.push_back(places.user->string());
  where.push_back(places.installed.string());
  return std::string(formfilename) + ": no such form in " + oneof(where) +
         "; start one with: quintaro FILE";
}

std::string noformnamed(std::string_view name, const formplaces& places) {
  std::vector<std::string> where;
  for (const fs::path& folder : searched(places)) where.push_back(folder.string());
  return std::string(name) + ": no such file here, nor a form of that name in " + oneof(where) +
         " (quintaro --list shows them)";
}

}  // namespace quintaro
