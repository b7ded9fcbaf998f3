// Results in and out of the real program: --print's line on standard output
// (a pipe, as in x=$(quintaro --print)), Ctrl-Ins's clipboard sequence, and
// bracketed pastes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

launch printing(const scratchdir& dir) {
  launch how = calculator(dir);
  how.args = {"--print"};
  how.stdoutpipe = true;
  return how;
}

const std::string f10 = "\x1b[21~";

TEST(printresult, F10WritesTheActiveFieldAfterTheTerminalIsRestored) {
  struct row {
    const char* label;
    std::string keys;
    const char* field;  // active when F10 is pressed, the cursor at `offset`
    int offset;
    std::string line;
  };
  const row rows[] = {
      {"an operand", "3.5e2  ", "FirstNo", 7, "3.5e2\n"},
      {"a result", "6\t4\t\t\t\t", "Sum", 0, "10\n"},
      {"pi", std::string(13, '\t'), "Pi", 0, "3.1415926536\n"},
  };
  for (const auto& r : rows) {
    scratchdir dir;
    ptysession t(printing(dir));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << r.label << t.dump();
    t.send(r.keys);
    ASSERT_TRUE(
        t.waituntil([&] { return cursorat(t, calcfield(r.field).cell(r.offset)); }, patience))
        << r.label << t.dump();
    t.send(f10);
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << r.label << t.dump();
    EXPECT_EQ(st->shellstatus(), 0) << r.label << t.dump();
    EXPECT_EQ(t.printed(), r.line) << r.label << t.dump();
    EXPECT_EQ(t.errors(), "") << r.label << t.dump();
    expectrestored(t, r.label);
  }
}

TEST(printresult, EscWritesNothingAndEndsWithStatus3) {
  scratchdir dir;
  ptysession t(printing(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("42");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("FirstNo")) == "42"; }, patience));
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 3) << t.dump();
  EXPECT_EQ(t.printed(), "") << t.dump();
  EXPECT_EQ(t.errors(), "") << t.dump();
  expectrestored(t, "Esc");
}

TEST(printresult, WithoutPrintAPipeOnStandardOutputIsRefusedAsBefore) {
  scratchdir dir;
  launch how = calculator(dir);
  how.stdoutpipe = true;
  ptysession t(how);
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 2) << t.dump();
  EXPECT_EQ(t.errors(), "quintaro: standard output is not a terminal\n") << t.dump();
}

// Runs the program in a session of its own, without a controlling terminal.
struct ran {
  int status = -1;
  std::string err;
};
ran runwithoutterminal(const scratchdir& dir, std::vector<std::string> args) {
  std::array<int, 2> err{};
  if (pipe2(err.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  args.insert(args.begin(), QUINTARO_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envstore = terminalenv();
  std::vector<char*> envp;
  for (auto& e : envstore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, QUINTARO_BINARY, &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(err[1]);
  ran r;
  if (spawned != 0) {
    close(err[0]);
    throw std::runtime_error("posix_spawn failed");
  }
  char buf[4096];
  pollfd fd{err[0], POLLIN, 0};
  while (poll(&fd, 1, static_cast<int>(patience.count())) > 0) {
    const ssize_t n = read(err[0], buf, sizeof buf);
    if (n > 0) {
      r.err.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(err[0]);
  int st = 0;
  if (waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

TEST(printresult, WithoutAControllingTerminalItRefuses) {
  scratchdir dir;
  const ran r = runwithoutterminal(dir, {"--print"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quintaro: --print needs a controlling terminal (/dev/tty): No such device or "
            "address\n");
}

}  // namespace
}  // namespace quintaro::e2e
