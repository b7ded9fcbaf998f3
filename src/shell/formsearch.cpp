/*
 * Finds the form files a user can run, by default or by name, and words the refusal when there is
 * none. findplaces turns environment values and the program's path into an ordered set of folders,
 * and the other functions walk that set without changing it. The order is the rule that matters:
 * the first folder holding a name wins, so a user's form hides an installed one of the same name.
 * Folders that are missing or cannot be read are passed over rather than reported as errors.
 */
#include "shell/formsearch.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <tuple>

#include "formdb/formdb.h"
#include "formdb/formfile.h"
#include "shell/loadform.h"
#include "sys/xdgfolder.h"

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
  // The name must be longer than the suffix, so a file called just ".fmt" is no form and an empty
  // name can stand for "not a form".
  return filename.size() > formsuffix.size() &&
         lowered(filename.substr(filename.size() - formsuffix.size())) == formsuffix;
}

// The name a file is run by; empty for a file that is no form.
std::string nameoffile(std::string_view filename) {
  if (!hasformsuffix(filename)) return "";
  return lowered(filename.substr(0, filename.size() - formsuffix.size()));
}

// A form to open: a FIFO or a device of that name would block or never end.
bool regular(const fs::path& path) {
  // The overload with an error code does not throw for a file system error; a path that cannot be
  // examined simply counts as not regular.
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

bool isfolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// quintaro/ of each absolute entry of a colon-separated XDG list, or of the
// fallback's when the variable is unset or empty; relative entries are
// ignored, as XDG says.
std::vector<fs::path> xdgfolders(const char* variable, std::string_view fallback) {
  // The fallback replaces the whole list, not single entries. A variable that is set but holds
  // only relative entries therefore gives no folders at all.
  std::string_view list = variable != nullptr && *variable != '\0' ? variable : fallback;
  std::vector<fs::path> folders;
  while (true) {
    const auto colon = list.find(':');
    // Without a colon the count is npos and the rest of the list is taken. An empty entry is not
    // absolute and drops out: "/a:b::/c" gives /a/quintaro and /c/quintaro.
    const fs::path entry(list.substr(0, colon));
    if (entry.is_absolute()) folders.push_back((entry / "quintaro").lexically_normal());
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

// Whether two spellings name one folder: the same text, or the same folder
// on disk (a symbolic link, /usr/local/../share).
bool samefolder(const fs::path& a, const fs::path& b) {
  // Comparing the text first also settles folders that do not exist, for which equivalent reports
  // an error and returns false.
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code ignored;
  return fs::equivalent(a, b, ignored);
}

// `folders` without those in `before` or earlier in the list.
std::vector<fs::path> unsearched(std::vector<fs::path> folders, std::vector<fs::path> before) {
  std::vector<fs::path> kept;
  for (fs::path& folder : folders) {
    if (std::any_of(before.begin(), before.end(),
                    [&](const fs::path& b) { return samefolder(b, folder); }))
      continue;
    // `before` is the function's own copy and grows with each folder kept, which is how repeats
    // within the list are caught as well. The folder is copied here before it is moved into
    // `kept`.
    before.push_back(folder);
    kept.push_back(std::move(folder));
  }
  return kept;
}

std::vector<fs::path> existing(const std::vector<fs::path>& folders) {
  std::vector<fs::path> kept;
  std::copy_if(folders.begin(), folders.end(), std::back_inserter(kept), isfolder);
  return kept;
}

// The top left fixed text that is not blank, as a title.
std::string titleof(const fs::path& file) {
  formdb db;
  std::string failure;
  // A form that does not load has an empty title but is still listed, as the caller does not look
  // at the reason.
  if (!formfileloader(file.string(), db, failure)) return "";
  const rec::txtfield* first = nullptr;
  for (const auto& t : db.txtfields()) {
    if (t.text.find_first_not_of(' ') == std::string::npos) continue;
    // Row decides before column, whatever the order of the records; of two texts at the same place
    // the earlier record stays.
    if (first == nullptr || std::tie(t.row, t.col) < std::tie(first->row, first->col)) first = &t;
  }
  if (first == nullptr) return "";
  const std::string& text = first->text;
  const auto begin = text.find_first_not_of(' ');
  // The length is last minus first plus one: "  Loan  " has its letters at 2 to 5, so 4 characters
  // are taken.
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The one place that sets the order for the list, the search by name and its refusal. Folders are
// not checked for existence here.
std::vector<fs::path> searched(const formplaces& places) {
  std::vector<fs::path> folders;
  if (places.user) folders.push_back(*places.user);
  folders.insert(folders.end(), places.siteconfig.begin(), places.siteconfig.end());
  folders.push_back(places.installed);
  folders.push_back(places.examples);
  folders.insert(folders.end(), places.sitedata.begin(), places.sitedata.end());
  return folders;
}

std::vector<std::string> strings(const std::vector<fs::path>& folders) {
  std::vector<std::string> out;
  for (const fs::path& folder : folders) out.push_back(folder.string());
  return out;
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
                      std::string_view datafrombin, const char* xdgconfigdirs,
                      const char* xdgdatadirs) {
  formplaces places;
  if (const auto config = xdgfolder(xdgconfighome, home, ".config"))
    places.user = *config / "quintaro";
  // From /usr/bin/quintaro and "../share/quintaro" this makes /usr/share/quintaro.
  // lexically_normal works on the text alone and does not follow links.
  places.installed = (program.parent_path() / datafrombin).lexically_normal();
  // A path ending in a slash has no file name; taking its parent removes just that slash, so the
  // folder reads the same with or without it.
  if (!places.installed.has_filename()) places.installed = places.installed.parent_path();
  places.examples = places.installed / "examples";
  std::vector<fs::path> before;
  if (places.user) before.push_back(*places.user);
  // Each site list is compared only with the folders searched ahead of it. With the usual
  // /usr/share in the data list, the installed /usr/share/quintaro is not searched a second time.
  places.siteconfig = unsearched(xdgfolders(xdgconfigdirs, "/etc/xdg"), before);
  before.insert(before.end(), places.siteconfig.begin(), places.siteconfig.end());
  before.push_back(places.installed);
  before.push_back(places.examples);
  places.sitedata = unsearched(xdgfolders(xdgdatadirs, "/usr/local/share:/usr/share"), before);
  return places;
}

std::optional<fs::path> defaultform(const formplaces& places) {
  // The current folder's form is run under its own name, as always.
  if (regular(formfilename)) return fs::path(formfilename);
  // Built here rather than taken from searched because the examples are left out: a form there
  // starts only when it is named. The file name is tried exactly as formfilename spells it, while
  // the search by name ignores case.
  std::vector<fs::path> folders;
  if (places.user) folders.push_back(*places.user);
  folders.insert(folders.end(), places.siteconfig.begin(), places.siteconfig.end());
  folders.push_back(places.installed);
  folders.insert(folders.end(), places.sitedata.begin(), places.sitedata.end());
  for (const fs::path& folder : folders)
    if (regular(folder / formfilename)) return folder / formfilename;
  return std::nullopt;
}

std::vector<namedform> listforms(const formplaces& places, bool withtitles) {
  std::vector<namedform> forms;
  for (const fs::path& folder : searched(places)) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened sets `error` and the loop does not start. If reading breaks
    // off halfway, the files found so far are kept.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (!nameoffile(it->path().filename().string()).empty() && it->is_regular_file(ignored))
        files.push_back(it->path());
    }
    // A directory gives its entries in no fixed order. Sorting makes the winner predictable when
    // names differ only in case: of LOAN.FMT and loan.fmt, upper case sorts first and LOAN.FMT is
    // listed.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string name = nameoffile(file.filename().string());
      if (std::any_of(forms.begin(), forms.end(), [&](const auto& f) { return f.name == name; }))
        continue;
      // A title means loading the whole form, so callers that need only the names switch titles
      // off.
      forms.push_back({std::move(name), file, withtitles ? titleof(file) : std::string()});
    }
  }
  return forms;
}

bool isformname(std::string_view arg) {
  if (arg.empty() || arg.find('/') != std::string_view::npos || arg == "." || arg == "..")
    return false;
  std::error_code ignored;
  // symlink_status looks at the link itself, so even a link to nowhere counts as a file here, and
  // so does a folder. Such an argument is not looked up by name.
  return !fs::exists(fs::symlink_status(fs::path(arg), ignored));
}

std::optional<fs::path> formbyname(std::string_view name, const formplaces& places) {
  std::string wanted = lowered(name);
  // "Loan.FMT" and "loan" both become "loan", the spelling listforms gives its names.
  if (hasformsuffix(wanted)) wanted.resize(wanted.size() - formsuffix.size());
  for (const auto& f : listforms(places, false))
    if (f.name == wanted) return f.file;
  return std::nullopt;
}

std::string nodefaultform(const formplaces& places) {
  // The places follow the order defaultform tries them in and, like it, leave out the examples.
  // The user's and the installed folder are named even when they do not exist.
  std::vector<std::string> where = {"the current folder"};
  if (places.user) where.push_back(places.user->string());
  for (const std::string& folder : strings(existing(places.siteconfig))) where.push_back(folder);
  where.push_back(places.installed.string());
  for (const std::string& folder : strings(existing(places.sitedata))) where.push_back(folder);
  return std::string(formfilename) + ": no such form in " + oneof(where) +
         "; start one with: quintaro FILE";
}

std::string noformnamed(std::string_view name, const formplaces& places) {
  // Only a copy is thinned out, so that searched can still supply the order, examples included.
  formplaces shown = places;
  shown.siteconfig = existing(places.siteconfig);
  shown.sitedata = existing(places.sitedata);
  const std::vector<std::string> where = strings(searched(shown));
  return std::string(name) + ": no such file here, nor a form of that name in " + oneof(where) +
         " (quintaro --list shows them)";
}

}  // namespace quintaro
