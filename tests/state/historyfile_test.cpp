/*
 * Exercises the history file on disk: appending, reading, removing, cutting back to a size, and
 * two processes writing at once. The records come from numbered, so a test can tell by their
 * numbers which ones survived and in what order. Where the exact bytes matter, contents reads the
 * file without the class under test.
 */
#include "state/historyfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "state/textsfixture.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::modeof;

// The time is fixed and n fills both texts and the FirstNo input, so two calls with the same
// arguments give equal records. The tests build the expected records anew instead of keeping those
// they appended.
historyrecord numbered(int n, std::string path = "/f/A.FMT") {
  return {"2027-01-04T14:05:09Z",
          "a",
          std::move(path),
          "Sum",
          std::to_string(n),
          std::to_string(n),
          {{"FirstNo", std::to_string(n)}, {"Memory", ""}}};
}

std::string contents(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HistoryFile, AppendsUnderItsHeaderWithModesOfTheUsersOwn) {
  testing::scratchfolder home;
  // Neither state nor quintaro exists yet, so the first append has to make both levels, and the
  // modes of both are checked below.
  const std::string folder = home.str() + "/state/quintaro";
  const historyfile h(folder, 1000);
  std::string why;
  std::vector<historyrecord> got;
  EXPECT_TRUE(h.read(got, why)) << why;  // no file yet: no record, and nothing made
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(h.append(numbered(1), why)) << why;
  ASSERT_TRUE(h.append(numbered(2), why)) << why;
  EXPECT_EQ(contents(h.path()), std::string(historyheader) + "\n" + historyline(numbered(1)) +
                                    "\n" + historyline(numbered(2)) + "\n");
  EXPECT_EQ(modeof(folder), 0700u);
  EXPECT_EQ(modeof(home.path() / "state"), 0700u);
  EXPECT_EQ(modeof(h.path()), 0600u);
  EXPECT_EQ(modeof(folder + "/history.lock"), 0600u);
  ASSERT_TRUE(h.read(got, why));
  EXPECT_EQ(got, (std::vector<historyrecord>{numbered(1), numbered(2)}));
}

TEST(HistoryFile, ALineThatDoesNotReadIsSkippedNeverFatal) {
  testing::scratchfolder home;
  const historyfile h(home.str(), 1000);
  // The last 30 characters end inside the path: 20 of the time, a tab, the form a, a tab, and 7 of
  // the 8 in /f/A.FMT. No line end follows them.
  std::ofstream(h.path()) << "quintaro history 1\n"
                          << historyline(numbered(1)) << "\n\xff\xfe garbage\n\n"
                          << historyline(numbered(2)) << "\n"
                          << historyline(numbered(3)).substr(0, 30);  // being written
  std::vector<historyrecord> got;
  std::string why;
  ASSERT_TRUE(h.read(got, why));
  EXPECT_EQ(got, (std::vector<historyrecord>{numbered(1), numbered(2)}));
}

TEST(HistoryFile, KeepsTheLastRecordsOfItsSize) {
  testing::scratchfolder home;
  const historyfile h(home.str(), 3);
  std::string why;
  for (int n = 1; n <= 5; ++n) ASSERT_TRUE(h.append(numbered(n), why));
  std::vector<historyrecord> got;
  ASSERT_TRUE(h.read(got, why));
  EXPECT_EQ(got, (std::vector<historyrecord>{numbered(3), numbered(4), numbered(5)}));
  // The file itself was cut back, and appends go on after the cut.
  ASSERT_TRUE(h.append(numbered(6), why));
  // An object with a larger limit shows what the file really holds. There are four records
  // although the writer's limit is 3, so the file may pass its size until a later cut. The vector
  // still holds the three records read before, so read must replace its contents and not add to
  // them.
  ASSERT_TRUE(historyfile(home.str(), 100).read(got, why));
  EXPECT_EQ(got, (std::vector<historyrecord>{numbered(3), numbered(4), numbered(5), numbered(6)}));
}

TEST(HistoryFile, RemovesThePickedRecordsOnly) {
  testing::scratchfolder home;
  const historyfile h(home.str(), 100);
  std::string why;
  // Odd numbers get /a and even ones /b, so the removed records lie between kept ones, whose order
  // must survive.
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(h.append(numbered(n, n % 2 ? "/a" : "/b"), why));
  std::size_t dropped = 0;
  ASSERT_TRUE(h.remove([](const historyrecord& r) { return r.path == "/a"; }, dropped, why));
  EXPECT_EQ(dropped, 2u);
  std::vector<historyrecord> got;
  ASSERT_TRUE(h.read(got, why));
  EXPECT_EQ(got, (std::vector<historyrecord>{numbered(2, "/b"), numbered(4, "/b")}));
  // Removing records must not leave the file with wider permissions than append gave it.
  EXPECT_EQ(modeof(h.path()), 0600u);
}

TEST(HistoryFile, TwoWritersAtOnceKeepEveryRecordWhole) {
  testing::scratchfolder home;
  constexpr int each = 300;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // Small enough that the two trim the file under each other.
      const historyfile h(home.str(), 2 * each);
      std::string why;
      // The first child writes 0 to 299 and the second 300 to 599, so each number belongs to one
      // record only.
      for (int n = 0; n < each; ++n)
        if (!h.append(numbered(c * each + n), why)) _exit(1);
      // Leaves without running destructors. Returning would carry on the test run in the child,
      // and the destructor of home would remove the folder while the other writer still uses it.
      _exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<historyrecord> got;
  std::string why;
  ASSERT_TRUE(historyfile(home.str(), 10 * each).read(got, why));
  ASSERT_EQ(got.size(), 2u * each);
  // 600 records that mark 600 different numbers mean that none was lost or written twice. Their
  // order is not checked, since the two writers may interleave in any way.
  std::vector<bool> seen(2 * each);
  for (const historyrecord& r : got) seen.at(static_cast<std::size_t>(std::stoi(r.value))) = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 2 * each);
}

TEST(HistoryFile, ASymbolicLinkOrAFolderInItsPlaceIsRefusedNotFollowed) {
  testing::scratchfolder home;
  const historyfile h(home.str(), 100);
  const fs::path target = home.path() / "elsewhere";
  std::ofstream(target) << "mine\n";
  fs::create_symlink(target, h.path());
  std::string why;
  EXPECT_FALSE(h.append(numbered(1), why));
  EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
  std::vector<historyrecord> got;
  EXPECT_FALSE(h.read(got, why));
  EXPECT_EQ(contents(target), "mine\n");
  // This removes the link itself and not its target, which makes room for a folder of the same
  // name.
  fs::remove(h.path());
  fs::create_directory(h.path());
  EXPECT_FALSE(h.append(numbered(1), why));
  EXPECT_FALSE(h.read(got, why));
}

}  // namespace
}  // namespace quintaro
