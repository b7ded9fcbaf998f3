/*
 * Ties a form to what is kept between runs. Settings and the state folder come from the
 * environment, and a form is known by its resolved path, so the keeper of a run and the history
 * command must both get that path from the same helper to find the same records. Without a state
 * folder the history command has nothing to read or clear and returns an empty reply with status
 * 0.
 */
#include "shell/keptrun.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "settings/settings.h"
#include "shell/exitstatus.h"
#include "sys/xdgfolder.h"

namespace quintaro {

namespace {

std::optional<std::string> statefolder() {
  const auto base = xdgfolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), ".local/state");
  if (!base) return std::nullopt;
  return (*base / "quintaro").string();
}

// The path the records and states know a form by.
std::string realpathof(const std::string& file) {
  // Links and relative parts are resolved, so a form reached by two routes has one history. The
  // weak form accepts a path that does not exist; if resolving fails, the name stands as given.
  std::error_code error;
  auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
  return error ? file : path.string();
}

// As --list names it: the file's name without .FMT, in lower case.
std::string formname(const std::string& file) {
  std::string name = std::filesystem::path(file).filename().string();
  // Longer than the ending itself, so a file called just ".fmt" keeps its name; "LOAN.FMT" becomes
  // "loan".
  if (name.size() > 4) {
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (end == ".fmt") name.resize(name.size() - 4);
  }
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

settings usersettings(std::vector<std::string>& warnings) {
  settingsread got = readsettings(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  for (std::string& w : got.warnings) warnings.push_back(std::move(w));
  return got.values;
}

formkeeper keeperfor(const std::string& file, bool fresh, const settings& s) {
  keeping how;
  how.restore = s.restore;
  how.history = s.history;
  how.historysize = static_cast<std::size_t>(s.historysize);
  how.fresh = fresh;
  return formkeeper(statefolder(), realpathof(file), formname(file), how);
}

historyreply historycommand(const std::optional<std::string>& file, bool json, bool clear,
                            std::vector<std::string>& warnings) {
  const settings s = usersettings(warnings);
  const auto folder = statefolder();
  historyreply reply;
  if (!folder) return reply;
  const historyfile history(*folder, static_cast<std::size_t>(s.historysize));
  const std::optional<std::string> path =
      file ? std::optional<std::string>(realpathof(*file)) : std::nullopt;
  // Without a file every record matches. Reading and clearing share this test, so clearing drops
  // just what a listing with the same file would show.
  const auto ofform = [&](const historyrecord& r) { return !path || r.path == *path; };
  std::string why;
  if (clear) {
    std::size_t dropped = 0;
    if (!history.remove(ofform, dropped, why)) reply = {exitstatus::cannotstart, {}, why};
    return reply;
  }
  std::vector<historyrecord> records;
  if (!history.read(records, why)) return {exitstatus::cannotstart, {}, why};
  for (const historyrecord& r : records)
    if (ofform(r)) reply.out += (json ? historyjson(r) : historyline(r)) + '\n';
  return reply;
}

}  // namespace quintaro
