/*
 * Gives the state tests a temporary folder, a look at file modes and a short way to add a field to
 * a form. The folder lives as long as its object, which cannot be copied, since two owners would
 * remove the same folder.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "formdb/formdb.h"

namespace quintaro::testing {

// A folder of its own for one test, removed after it.
class scratchfolder {
 public:
  scratchfolder() {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array.
    char name[] = "/tmp/quintaro-state-XXXXXX";
    path_ = mkdtemp(name);
  }
  scratchfolder(const scratchfolder&) = delete;
  scratchfolder& operator=(const scratchfolder&) = delete;
  ~scratchfolder() {
    std::error_code ignored;
    // Gives the owner full rights back first, since a folder that a test had closed could not be
    // emptied. Errors are dropped because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

inline mode_t modeof(const std::filesystem::path& p) {
  // lstat describes a symbolic link itself, not its target.
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

inline void addfield(formdb& db, std::string name, fieldtype type, std::int16_t row,
                     std::int16_t col, std::int16_t length) {
  db.add(rec::record{rec::field{std::move(name), type, row, col, length}});
}

}  // namespace quintaro::testing
