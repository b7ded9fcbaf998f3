// The ways out that no key takes, through the real program: a wait for keys
// that the system refuses, crash signals sent from outside (with standard
// input open for reading only, too), and Ctrl-Z with the shell's fg.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "calcform.h"
#include "faultkit.h"
#include "harness.h"
#include "smallforms.h"

namespace quintaro::e2e {
namespace {

using faults::brokenterminal;

std::vector<std::string> envwith(std::string_view asanoptions) {
  std::vector<std::string> env = terminalenv();
  for (std::string& e : env)
    if (e.starts_with("ASAN_OPTIONS=")) e += std::string(":") + std::string(asanoptions);
  return env;
}

class emergency : public smallformtest {
 protected:
  emergency() : smallformtest(oneform) {}
};

// The wait for keys fails (poll gives ENOMEM): the terminal is given back
// first, then one line says why, with the status of an unforeseen end.
TEST_F(emergency, AFailedWaitForKeysRestoresAndSaysSoInOneLine) {
  launch how = quintaro();
  how.env = envwith("verify_asan_link_order=0");
  how.env.push_back(std::string("LD_PRELOAD=") + QUINTARO_POLLFAIL);
  ptysession t(how);
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->signal, 0) << t.dump();
  EXPECT_EQ(st->shellstatus(), 3) << t.dump();
  EXPECT_EQ(t.errors(), "quintaro: cannot wait for keys: Cannot allocate memory\n");
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
  EXPECT_NE(t.lastaltscreen().find("Operand"), std::string::npos) << "the form was up";
}

// A terminal that takes no more output, though its keys can still be read
// (writes fail with EIO, ENXIO or EPIPE), has hung up: the program ends at
// once as on SIGHUP, with the modes it can still give back given back and
// one line that says why; before, it went on blind with status 0.
TEST_F(emergency, ATerminalWhoseWritesFailEndsAsAHangUp) {
  struct row {
    const char* label;
    int writesok;  // writes to the terminal that still go through
    int error;
    const char* says;
  };
  const row rows[] = {
      {"EIO from the first write", 0, EIO, "Input/output error"},
      {"ENXIO from the first write", 0, ENXIO, "No such device or address"},
      {"EPIPE from the first write", 0, EPIPE, "Broken pipe"},
      {"EIO once the form is up, at the next key", 1, EIO, "Input/output error"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    launch how = quintaro();
    how.env = envwith("verify_asan_link_order=0");
    how.env.push_back(std::string("LD_PRELOAD=") + QUINTARO_WRITEFAIL);
    how.env.push_back("QUINTARO_WRITES_OK=" + std::to_string(r.writesok));
    how.env.push_back("QUINTARO_WRITE_ERRNO=" + std::to_string(r.error));
    ptysession t(how);
    if (r.writesok > 0) {
      ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
      t.send("7");
    }
    const auto from = std::chrono::steady_clock::now();
    const auto st = t.waitexit(milliseconds(1000));
    ASSERT_TRUE(st) << "still running a second after its writes failed\n" << t.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - from, milliseconds(1000));
    EXPECT_EQ(st->shellstatus(), 129) << t.dump();
    EXPECT_EQ(t.errors(), std::string("quintaro: cannot write to the terminal: ") + r.says + "\n");
    EXPECT_EQ(modediff(t.startmodes(), t.modes()), "") << "the modes are given back";
  }
}

// Crash signals from outside go through the program's handler, which gives
// the terminal back, and end the program with the signal's own status.
// The sanitizers' own handlers for these signals are off, as in a release
// build.
TEST_F(emergency, CrashSignalsFromOutsideRestoreWithTheirStatus) {
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) {
    for (const bool readonlyinput : {false, true}) {
      const std::string label = std::string("SIG") + sigabbrev_np(sig) +
                                (readonlyinput ? ", standard input read-only" : "");
      launch how = quintaro();
      how.env = envwith("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0");
      how.stdinreadonly = readonlyinput;
      ptysession t(how);
      ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << label << '\n' << t.dump();
      t.sendsignal(sig);
      const auto st = t.waitexit(patience);
      ASSERT_TRUE(st) << label << '\n' << t.dump();
      EXPECT_EQ(st->shellstatus(), 128 + sig) << label << '\n' << t.dump();
      EXPECT_EQ(brokenterminal(t), "") << label << '\n' << t.dump();
    }
  }
}

// Ctrl-Z under a shell with job control: the terminal is the shell's while
// the program is stopped, and after fg the form is drawn again with the
// program's modes back on.
TEST_F(emergency, CtrlZStopsAndFgBringsItBack) {
  launch how = quintaro();
  how.program = "/bin/bash";
  how.args = {"--norc", "-i", "-c", "\"$0\"; read -r line; fg", QUINTARO_BINARY};
  ptysession t(how);
  ASSERT_TRUE(t.waituntil([&] { return formshown(t); }, patience)) << t.dump();
  t.send("7");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "7"; }, patience)) << t.dump();
  const termios running = t.modes();
  EXPECT_NE(modediff(t.startmodes(), running), "") << "the program's modes are on";

  t.send("\x1a");
  ASSERT_TRUE(
      t.waituntil([&] { return t.errors().find("Stopped") != std::string::npos; }, patience))
      << t.dump();
  EXPECT_EQ(brokenterminal(t), "") << "while stopped\n" << t.dump();

  const std::size_t before = t.output().size();
  t.send("\n");  // the shell's read, then fg
  ASSERT_TRUE(t.waituntil(
      [&] {
        return t.altscreen() && t.contains("Operand") && fieldshown(t, firstno) == "7" &&
               cursorat(t, firstno.cell(1));
      },
      patience))
      << t.dump();
  EXPECT_EQ(modediff(running, t.modes()), "") << "the program's modes are back";
  EXPECT_NE(t.output().find("1000h", before), std::string::npos) << "mouse reporting is back";
  t.send("8");
  ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, firstno) == "78"; }, patience)) << t.dump();

  t.send("\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(brokenterminal(t), "") << t.dump();
}

}  // namespace
}  // namespace quintaro::e2e
