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

// The calculator with --print, its standard output a pipe that the tests read back through
// printed().
launch printing(const scratchdir& dir) {
  launch how = calculator(dir);
  how.args = {"--print"};
  how.stdoutpipe = true;
  return how;
}

const std::string f10 = "\x1b[21~";

// Each row types its keys, waits until the cursor stands where they should lead, and only then
// presses F10, since the active field decides what is printed. The pipe is compared after the
// exit, when the whole output is there.
TEST(printresult, F10WritesTheActiveFieldAfterTheTerminalIsRestored) {
  struct row {
    const char* label;
    std::string keys;
    const char* field;  // active when F10 is pressed, the cursor at `offset`
    int offset;
    std::string line;
  };
  // The operand's keys are five characters and two blanks, hence offset 7; the line has the text
  // as typed, without the blanks and not turned into 350. The second row types 6 and 4, and the
  // Tabs lead on to their sum, 10.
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

TEST(printresult, EscWritesNothingAndEndsWithStatus4) {
  scratchdir dir;
  ptysession t(printing(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  t.send("42");
  // With 42 known to be in the field, the empty output below comes from Esc and not from an empty
  // field.
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield("FirstNo")) == "42"; }, patience));
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 4) << t.dump();
  EXPECT_EQ(t.printed(), "") << t.dump();
  EXPECT_EQ(t.errors(), "") << t.dump();
  expectrestored(t, "Esc");
}

// The program refuses to start, with one line and status 2.
void expectrefused(const launch& how, const std::string& line) {
  // The whole of standard error must equal the line, line feed included, so an additional message
  // fails the test too.
  ptysession t(how);
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 2) << t.dump();
  EXPECT_EQ(t.errors(), line) << t.dump();
}

TEST(printresult, WithoutPrintAPipeOnStandardOutputIsRefusedAsBefore) {
  scratchdir dir;
  launch how = calculator(dir);
  how.stdoutpipe = true;
  expectrefused(how, "quintaro: standard output is not a terminal\n");
}

TEST(printresult, AClosedStandardOutputIsNamedAsSuch) {
  scratchdir dir;
  launch how = printing(dir);
  how.stdoutclosed = true;
  expectrefused(how, "quintaro: standard output is closed: --print writes its result there\n");
}

// Runs the program in a session of its own, without a controlling terminal.
struct ran {
  // Stays -1 when a signal ended the program or waiting for it failed.
  int status = -1;
  std::string err;
};
// Standard input and output are /dev/null and standard error is a pipe, so none of the three
// streams is a terminal. `args` is taken by value because the program's name is put in front of
// it.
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
  // A new session starts without a controlling terminal, so opening /dev/tty in it fails with
  // ENXIO; its text is the end of the message the test below expects.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  // This must come before the pointers are taken: an insertion moves the strings they lead into.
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
  // The read below reports the end only when no write end is left open, this one included.
  close(err[1]);
  ran r;
  if (spawned != 0) {
    close(err[0]);
    throw std::runtime_error("posix_spawn failed");
  }
  char buf[4096];
  pollfd fd{err[0], POLLIN, 0};
  // The time limit holds for each wait, not for the whole run; output that keeps coming keeps the
  // loop going.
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

// --- Copy: Ctrl-Ins --------------------------------------------------------------

const std::string ctrlins = "\x1b[2;5~";
const std::string notetext = " copy sent to the terminal ";

// The clipboard sequences in the output, from `from` on.
std::vector<std::string> clipboardsequences(const ptysession& t, std::size_t from = 0) {
  // Each sequence runs from its introducer up to and including the BEL that ends it. One without a
  // BEL is taken to the end of the output, so that a comparison shows it as broken rather than
  // missing it.
  std::vector<std::string> found;
  const std::string& out = t.output();
  for (std::size_t i = out.find("\x1b]52;", from); i != std::string::npos;
       i = out.find("\x1b]52;", i + 1)) {
    const std::size_t end = out.find('\a', i);
    found.push_back(out.substr(i, end == std::string::npos ? end : end + 1 - i));
  }
  return found;
}

TEST(copy, CtrlInsPutsTheShownTextOnTheClipboardAndNotesItUntilTheNextKey) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  // The bottom line before any note, to compare with once the note is gone.
  const std::string frame = t.rowtext(18);
  const formfield& sum = calcfield("Sum");
  ASSERT_TRUE(press(t, "6 Tab 4, Tab to Sum", "6\t4\t\t\t\t",
                    [&] { return cursorat(t, sum.cell()) && fieldshown(t, sum) == "10"; }));
  ASSERT_TRUE(press(t, "Ctrl-Ins on Sum", ctrlins, [&] { return t.contains(notetext); }));
  // The sequence carries the text in base64: the two bytes of 10 become MTA=, the single byte of 6
  // becomes Ng==. Comparing the whole list also shows that the copy was sent just once.
  EXPECT_EQ(clipboardsequences(t), std::vector<std::string>{"\x1b]52;c;MTA=\a"});  // "10"
  EXPECT_EQ(t.find(notetext)->row, 18) << "the note is on the frame's bottom line\n" << t.dump();
  // Home serves twice: it is the next key, which removes the note, and it leads to FirstNo for the
  // second copy.
  ASSERT_TRUE(press(t, "Home", "\x1bOH", [&] { return cursorat(t, calcfield("FirstNo").cell()); }));
  EXPECT_EQ(t.rowtext(18), frame) << "the note is gone at the next key\n" << t.dump();

  // Searching from here leaves the first copy's sequence out of the second check.
  const std::size_t before = t.output().size();
  ASSERT_TRUE(press(t, "Ctrl-Ins on the operand", ctrlins, [&] { return t.contains(notetext); }));
  EXPECT_EQ(clipboardsequences(t, before), std::vector<std::string>{"\x1b]52;c;Ng==\a"});  // "6"
  EXPECT_EQ(t.bells(), 0) << t.dump();
  EXPECT_EQ(fieldshown(t, calcfield("FirstNo")), "6") << "the copy changed the field";
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  expectrestored(t, "after a copy");
}

TEST(copy, AnEmptyFieldOrATerminalWithoutTheSequenceRingsTheBell) {
  struct row {
    const char* label;
    const char* term;
    std::string keys;  // before Ctrl-Ins
  };
  // The first row has a terminal type that the test above copies with, but nothing to copy; the
  // other two have a 5 in the field but another terminal type. So each row has a single reason for
  // the bell.
  const row rows[] = {
      {"an empty operand", "xterm-256color", ""},
      {"the Linux console", "linux", "5"},
      {"GNU screen's terminal type", "screen", "5"},
  };
  for (const auto& r : rows) {
    scratchdir dir;
    ptysession t(calculator(dir, r.term));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << r.label << t.dump();
    if (!r.keys.empty()) {
      ASSERT_TRUE(
          press(t, r.label, r.keys, [&] { return fieldshown(t, calcfield("FirstNo")) == r.keys; }));
    }
    t.send(ctrlins);
    EXPECT_TRUE(t.waituntil([&] { return t.bells() == 1; }, patience)) << r.label << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << r.label << t.dump();
    // Looked at after the exit, when no late sequence can still arrive.
    EXPECT_TRUE(clipboardsequences(t).empty()) << r.label;
    EXPECT_FALSE(t.contains(notetext)) << r.label;
  }
}

// --- Bracketed paste ---------------------------------------------------------------

const std::string pastestart = "\x1b[200~";
const std::string pasteend = "\x1b[201~";

TEST(paste, OnlyThePrintableCharactersAreTypedCutAtTheFieldsEnd) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  // Mode 2004 asks the terminal to put the two markers around pasted text. It must be on once the
  // form is shown and off again after the exit, as checked at the end.
  EXPECT_TRUE(modeon(t.output(), 2004)) << modesdump(t.output());
  const formfield& firstno = calcfield("FirstNo");
  const formfield& memory = calcfield("Memory");
  const formfield& mult = calcfield("Mult");
  // 6 times 4 is 24, and Enter on Mult brings it to Memory. That gives the later checks a value
  // that a pasted line feed acting as Enter could disturb.
  ASSERT_TRUE(press(t, "6 Tab 4, to Mult, Enter", "6\t4\t\t\t\t\t\t\r",
                    [&] { return fieldshown(t, memory) == "24"; }));
  // A paste into a result changes nothing.
  t.send(pastestart + "99\n" + pasteend);
  // Keys are handled in order, so once Home has moved the cursor the paste before it has been
  // dealt with, and an unchanged field means something.
  ASSERT_TRUE(press(t, "Home", "\x1bOH", [&] { return cursorat(t, firstno.cell()); }));
  EXPECT_EQ(fieldshown(t, mult), "24") << t.dump();
  // A line feed, a tab, an Esc, then pi and the degree sign in UTF-8, and
  // more than the field holds.
  t.send(pastestart +
         "1\n2\t3\x1b"
         "4\xcf\x80\xc2\xb0"
         "5678901234567890123456789" +
         pasteend);
  // The line feed, tab and Esc are dropped. The digits 1 to 4, pi and the degree sign take 6
  // cells, which leaves 17 of the 23 for the 25 digits that follow; the last 8 are cut.
  const std::string typed = "1234\u03c0\u00b056789012345678901";  // 23 cells
  EXPECT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == typed; }, patience)) << t.dump();
  EXPECT_TRUE(cursorat(t, firstno.cell(firstno.length - 1)))
      << "the cursor stays on the field's last cell\n"
      << t.dump();
  EXPECT_EQ(fieldshown(t, memory), "24") << "memory untouched\n" << t.dump();
  EXPECT_EQ(fieldshown(t, mult), "0") << "the pasted text is no number\n" << t.dump();
  // Neither the dropped characters, the cut, nor the paste into a result rings the bell.
  EXPECT_EQ(t.bells(), 0) << t.dump();
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_FALSE(modeon(t.output(), 2004)) << modesdump(t.output());
  expectrestored(t, "after a paste");
}

// The end marker is never sent, so the program has to leave the paste by itself. The carriage
// return still counts as pasted and is dropped, leaving 77 in the field.
TEST(paste, ALostEndMarkerEndsThePasteAfterItsTimeLimit) {
  scratchdir dir;
  ptysession t(calculator(dir));
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
  const formfield& firstno = calcfield("FirstNo");
  t.send(pastestart + "77\r");
  EXPECT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "77"; }, patience)) << t.dump();
  // A tab inside a paste would be dropped, as in the test above; the cursor reaching SecondNo
  // shows that keys act as keys again.
  ASSERT_TRUE(press(t, "Tab after the paste", "\t",
                    [&] { return cursorat(t, calcfield("SecondNo").cell()); }));
  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  expectrestored(t, "after a lost end marker");
}

}  // namespace
}  // namespace quintaro::e2e
