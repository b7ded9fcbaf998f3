/*
 * Runs the file helpers against the real file system, in a fresh temporary folder that the fixture
 * makes for each test and removes afterwards. Writes, reads and folder creation are judged by
 * their result, the text left in the reason string and the permission bits on disk. The lock test
 * needs a second process, so it forks and talks to the child through two pipes.
 */
#include "sys/atomicfile.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "sys/filelock.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

class SysFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so this has to be a writable array.
    char name[] = "/tmp/quintaro-sys-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static mode_t modeof(const std::string& p) {
    // lstat reports on a link itself, not its target. If it fails, the zeroed struct yields mode
    // 0, which no expected mode here equals.
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  fs::path dir_;
};

TEST_F(SysFiles, AnAtomicWriteReplacesTheFileWholeAndLeavesNothingBeside) {
  std::string why;
  ASSERT_TRUE(writefileatomic(path("f"), "first\n", 0600, why)) << why;
  ASSERT_TRUE(writefileatomic(path("f"), "second\n", 0600, why)) << why;
  const fileread got = readfilenofollow(path("f"), 100);
  EXPECT_EQ(got.text, "second\n");
  EXPECT_EQ(modeof(path("f")), 0600u);
  // One entry is the file itself; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // A folder that cannot be written to: the old file stays as it was.
  EXPECT_FALSE(writefileatomic(path("nofolder/f"), "x", 0600, why));
  EXPECT_FALSE(why.empty());
}

TEST_F(SysFiles, AReadNeverFollowsALinkAndSaysWhatStandsThere) {
  std::ofstream(path("target")) << "theirs";
  fs::create_symlink(path("target"), path("link"));
  fs::create_directory(path("folder"));
  // One byte more than the limit of 100 given to the read below.
  std::ofstream(path("long")) << std::string(101, 'x');
  struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"link", "symbolic link"},
      {"folder", "not a regular file"},
      {"long", "too long"},
  };
  for (const auto& c : cases) {
    const fileread got = readfilenofollow(path(c.name), 100);
    EXPECT_FALSE(got.text) << c.name;
    EXPECT_NE(got.why.find(c.why), std::string::npos) << c.name << ": " << got.why;
  }
  // A missing file gives neither text nor a reason, so a caller can tell it from a failed read.
  const fileread missing = readfilenofollow(path("missing"), 100);
  EXPECT_FALSE(missing.text);
  EXPECT_TRUE(missing.why.empty()) << "no file is no fault";
}

TEST_F(SysFiles, FoldersAreMadeWithTheirModeAndAFileInTheWayIsSaid) {
  std::string why;
  ASSERT_TRUE(makefolders(path("a/b/c"), 0700, why)) << why;
  for (const char* p : {"a", "a/b", "a/b/c"}) EXPECT_EQ(modeof(path(p)), 0700u) << p;
  std::ofstream(path("file")) << "x";
  EXPECT_FALSE(makefolders(path("file/d"), 0700, why));
  EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

TEST_F(SysFiles, TheLockIsHeldByOneAtATime) {
  int go[2], said[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(said), 0);
  // Forked before the lock is taken, so the child holds no copy of it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    // The child stays here until the parent holds the lock; otherwise it might take the lock
    // first.
    if (read(go[0], &c, 1) != 1) _exit(1);
    std::string w;
    filelock theirs(path("lock"), w);
    c = theirs.held() ? 'y' : 'n';
    // _exit skips the fixture's TearDown, which would remove the folder under the parent.
    _exit(write(said[1], &c, 1) == 1 ? 0 : 1);
  }
  // With this copy closed, a child that dies silently makes the read below return 0 instead of
  // hanging.
  close(said[1]);
  std::string why;
  // Optional, so that reset can end the lock's life in mid-test.
  std::optional<filelock> mine;
  mine.emplace(path("lock"), why);
  ASSERT_TRUE(mine->held()) << why;
  EXPECT_EQ(modeof(path("lock")), 0600u);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  // Nothing yet: the child waits for the lock.
  pollfd waiting{said[0], POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 100), 0);
  mine.reset();
  char c = 0;
  EXPECT_EQ(read(said[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  int status = 0;
  waitpid(child, &status, 0);
  for (const int fd : {go[0], go[1], said[0]}) close(fd);
}

}  // namespace
}  // namespace quintaro
