/*
 * Reads, writes, refreshes and prunes the files that hold kept forms, one file per form. read and
 * write turn a file's text into a keptform and back, given a bare file name that pathof completes.
 * The modification time serves as the time of last use: write and touch renew it, and prune goes
 * by it.
 */
#include "state/formstates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "state/formkey.h"
#include "sys/atomicfile.h"

namespace quintaro {

namespace {

// A form's state is a few lines; anything longer is not one.
constexpr std::size_t maxstatesize = 1 << 20;

}  // namespace

formstates::formstates(std::string statefolder) : folder_(std::move(statefolder) + "/forms") {}

std::string formstates::pathof(const std::string& filename) const {
  return folder_ + "/" + filename;
}

formstates::found formstates::read(const std::string& filename) const {
  found out;
  const fileread got = readfilenofollow(pathof(filename), maxstatesize);
  if (!got.why.empty()) {
    out.problem = "forms/" + filename + ": " + got.why;
    return out;
  }
  // Neither a text nor a reason: nothing is kept under this name, so both members stay empty.
  if (!got.text) return out;
  out.kept = parsekeptform(*got.text);
  if (!out.kept) out.problem = "forms/" + filename + ": not a state file";
  return out;
}

bool formstates::write(const std::string& filename, const keptform& kept, std::string& why) const {
  if (!makefolders(folder_, 0700, why)) return false;
  const std::string path = pathof(filename);
  struct stat st {};
  // Whatever else stands there is not ours to replace.
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = "forms/" + filename +
          (S_ISLNK(st.st_mode) ? ": a symbolic link stands in its place" : ": not a regular file");
    return false;
  }
  return writefileatomic(path, keptformtext(kept), 0600, why);
}

// The null times argument sets the present time, which prune reads back as st_mtime. A failure
// goes unreported and leaves the file its old age.
void formstates::touch(const std::string& filename) const {
  utimensat(AT_FDCWD, pathof(filename).c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void formstates::prune(std::chrono::seconds maxage, std::size_t maxcount) const {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(folder_, error);
  if (error) return;
  struct entry {
    std::string path;
    std::time_t used;
  };
  std::vector<entry> states;
  const std::time_t now = std::time(nullptr);
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A temporary name is a state file's name with more after ".state". The match then falls at 16
    // + 1 + 16 = 33, and 33 + 6 gives the 39 characters isstatefilename wants.
    const std::size_t temporary = name.find(".state.new");
    // A write that never reached its rename, an hour ago or more.
    if (temporary != std::string::npos && isstatefilename(name.substr(0, temporary + 6))) {
      if (now - st.st_mtime > 3600) unlink(it->path().c_str());
      continue;
    }
    if (isstatefilename(name)) states.push_back({it->path().string(), st.st_mtime});
  }
  // Newest first makes the index a rank: with maxcount 2 the file at index 2 goes, however new.
  // One exactly maxage old is not yet too old.
  std::sort(states.begin(), states.end(),
            [](const entry& a, const entry& b) { return a.used > b.used; });
  for (std::size_t i = 0; i < states.size(); ++i)
    if (i >= maxcount || now - states[i].used > maxage.count()) unlink(states[i].path.c_str());
}

}  // namespace quintaro
