/*
 * Exercises the store of kept forms on a real folder: writing and reading back, refusing what is
 * not a state file, and pruning by age and by count. Each test sets up a store over its own
 * scratch folder and makes names with statefilename. It then reaches the same files through
 * pathof, to plant, age or inspect them without going through the store.
 */
#include "state/formstates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <sstream>

#include "state/formkey.h"
#include "state/textsfixture.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::modeof;

const keptform kept{"/f/A.FMT", "0123456789abcdef", {{"FirstNo", "6"}, {"Memory", "24"}}};

// Moves the access and modification times back by whole days of 86400 seconds, so that pruning by
// age can be tested without waiting.
void age(const fs::path& p, long days) {
  const std::time_t then = std::time(nullptr) - days * 86400;
  const utimbuf times{then, then};
  utime(p.c_str(), &times);
}

TEST(FormStates, WritesWholeFilesOfTheUsersOwnAndReadsThemBack) {
  testing::scratchfolder home;
  const formstates states(home.str() + "/quintaro");
  const std::string name = statefilename(kept.path, kept.digest);
  // A file that does not exist yet is no problem: there is no kept form, but no message either.
  // The cases of the next test must give one.
  EXPECT_FALSE(states.read(name).kept);
  EXPECT_TRUE(states.read(name).problem.empty());
  std::string why;
  ASSERT_TRUE(states.write(name, kept, why)) << why;
  EXPECT_EQ(modeof(home.path() / "quintaro"), 0700u);
  EXPECT_EQ(modeof(home.path() / "quintaro" / "forms"), 0700u);
  EXPECT_EQ(modeof(states.pathof(name)), 0600u);
  const auto found = states.read(name);
  ASSERT_TRUE(found.kept);
  EXPECT_EQ(found.kept->texts, kept.texts);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path() / "quintaro" / "forms"),
                          fs::directory_iterator()),
            1);
}

TEST(FormStates, WhatIsNotAStateFileIsSaidAndLeftAlone) {
  testing::scratchfolder home;
  const formstates states(home.str());
  fs::create_directories(home.path() / "forms");
  const std::string name = statefilename(kept.path, kept.digest);
  const fs::path file = states.pathof(name);
  const fs::path target = home.path() / "target";
  // The target begins as a state file does, so the symlink case must be refused for being a link
  // and not for what it points to.
  std::ofstream(target) << "quintaro form state 1\npath /f/A.FMT\nfields 0123456789abcdef\n";
  struct {
    const char* what;
    void (*make)(const fs::path& file, const fs::path& target);
    const char* says;
  } cases[] = {
      {"symlink", [](const fs::path& f, const fs::path& t) { fs::create_symlink(t, f); },
       "symbolic link"},
      {"folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); },
       "not a regular file"},
      {"foreign",
       [](const fs::path& f, const fs::path&) {
         // The literal is in two parts because E is a hex digit: written as one, it would be taken
         // into the \x7f escape.
         std::ofstream(f) << "\x7f"
                             "ELF";
       },
       "not a state file"},
  };
  for (const auto& c : cases) {
    fs::remove_all(file);
    c.make(file, target);
    const auto found = states.read(name);
    EXPECT_FALSE(found.kept) << c.what;
    EXPECT_NE(found.problem.find(c.says), std::string::npos) << c.what << ": " << found.problem;
  }
  // A link or a folder is never written over.
  for (const auto& c : cases) {
    // The foreign case is a regular file, and this loop claims nothing about writing over one.
    if (std::string_view(c.what) == "foreign") continue;
    fs::remove_all(file);
    c.make(file, target);
    std::string why;
    EXPECT_FALSE(states.write(name, kept, why)) << c.what;
  }
  // A write that went through the link would have put other texts into the target, which must
  // still end with its fields line.
  std::ifstream in(target);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_TRUE(s.str().ends_with("fields 0123456789abcdef\n"));
}

TEST(FormStates, PruningKeepsTheRecentAndWhatIsNotOurs) {
  testing::scratchfolder home;
  const formstates states(home.str());
  std::string why;
  std::vector<std::string> names;
  for (int n = 0; n < 6; ++n) {
    names.push_back(statefilename("/f/" + std::to_string(n), "0123456789abcdef"));
    ASSERT_TRUE(states.write(names.back(), kept, why));
    age(states.pathof(names.back()), n * 40);  // 0, 40 ... 200 days old
  }
  const fs::path mine = home.path() / "forms" / "notes.txt";
  std::ofstream(mine) << "mine";
  age(mine, 400);
  // One day old and so far within the age limit, yet it must go: a leftover beside a state file is
  // not kept for its age as the state files are.
  const fs::path crashed = states.pathof(names[0]) + ".new123";
  std::ofstream(crashed) << "part";
  age(crashed, 1);
  // The age of 180 days alone would remove only the file of 200 days. The count of 3 also removes
  // those of 120 and 160, which leaves 0, 40 and 80.
  states.prune(std::chrono::hours(24 * 180), 3);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(fs::exists(states.pathof(names[n])), n < 3) << n;
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(crashed));
  // Now the count of 200 is no limit and age decides: at 60 days the file of 40 stays and that of
  // 80 goes.
  states.prune(std::chrono::hours(24 * 60), 200);
  EXPECT_TRUE(fs::exists(states.pathof(names[1])));
  EXPECT_FALSE(fs::exists(states.pathof(names[2])));
}

}  // namespace
}  // namespace quintaro
