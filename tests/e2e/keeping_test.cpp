// What the program keeps between runs, through the binary: the form's input
// texts and memory, the history of results, and every fault of the state
// folder the program must run through.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calcform.h"
#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e {
namespace {

// Drives the calculator binary through pseudo-terminal sessions and checks what one run leaves
// behind for the next. The fixture owns a form folder and a home folder, and run() points the
// child's HOME, settings and state paths into that home, so successive sessions of one test share
// their files. open() starts a session and waits for the form, shows() and takemult() work it,
// ends() leaves it, and cli() runs the binary with standard output on a pipe. A failed ASSERT
// inside a helper returns from that helper alone, which is why tests look at HasFatalFailure()
// before they rely on what a session should have left.
constexpr const char* esc = "\x1b";
constexpr const char* pgup = "\x1b[5~";
constexpr const char* pgdn = "\x1b[6~";

// Six tabs from SecondNo: Memory, date, time, Sum, Dif, Mult.
constexpr const char* secondnotomult = "\t\t\t\t\t\t";

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller
// polling for some text simply does not find it yet.
std::string contents(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A closing line feed starts no further line: "a\nb\n" gives two lines and an empty text gives
// none, so the size can be compared directly with a number of records.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Empty fields are kept, so positions stay fixed: n tabs give n + 1 fields, and "a\t\tb" gives
// "a", "" and "b". A line without tabs comes back as its single field.
std::vector<std::string> tabfields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    out.push_back(line.substr(start, tab - start));
  out.push_back(line.substr(start));
  return out;
}

// lstat reports on a link itself rather than its target. The struct starts zeroed, so a missing
// path gives mode 0 and fails the comparison. The mask drops the file type but keeps the set-id
// and sticky bits, so a stray one of those fails the comparison too.
mode_t modeof(const fs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// A form in a folder of its own and a home whose state and settings every
// run of the test shares.
class keeping : public ::testing::Test {
 public:
  fs::path state() const { return home_.path() / "state"; }
  fs::path forms() const { return state() / "quintaro" / "forms"; }
  fs::path config() const { return home_.path() / "config"; }
  fs::path formfile() const { return form_.path() / "QUINTARO.FMT"; }
  // Each call replaces the whole settings file, so a switch set by an earlier call is gone unless
  // it is repeated.
  void settings(const std::string& text) const {
    fs::create_directories(config() / "quintaro");
    std::ofstream(config() / "quintaro" / "quintaro.conf") << text;
  }
  // The one state file there is.
  fs::path statefile() const {
    // The iterator throws when the folder does not exist, so code that polls before the first
    // write must test fs::exists(forms()) first. A folder without a .state file gives an empty
    // path.
    for (const auto& e : fs::directory_iterator(forms()))
      if (e.path().extension() == ".state") return e.path();
    return {};
  }

  fs::path home_path() const { return home_.path(); }
  // The same search under any state home, giving the bare name. The mount test needs it because
  // there the kept file lies in a renamed copy while state() itself is empty.
  static std::string statefile_name(const fs::path& statehome) {
    for (const auto& e : fs::directory_iterator(statehome / "quintaro" / "forms"))
      if (e.path().extension() == ".state") return e.path().filename().string();
    return {};
  }

  // The three variables are appended after those calculator() has set, and of two values of one
  // name the later wins, so these override the earlier folders. An empty statehome means the
  // fixture's own state folder.
  launch run(std::vector<std::string> args = {}, std::string statehome = "") const {
    launch how = calculator(scratchdirless());
    how.args = std::move(args);
    how.env.push_back("HOME=" + home_.path().string());
    how.env.push_back("XDG_CONFIG_HOME=" + config().string());
    how.env.push_back("XDG_STATE_HOME=" + (statehome.empty() ? state().string() : statehome));
    return how;
  }
  // A run without a terminal's work: what it prints and its status.
  struct printed {
    std::string out, err;
    int status = -1;
  };
  // A run that does not end within the patience gives status -1, which differs from an exit code
  // and from 128 plus a signal, so it cannot pass for a normal end.
  printed cli(std::vector<std::string> args) const {
    launch how = run(std::move(args));
    how.stdoutpipe = true;
    ptysession t(how);
    const auto st = t.waitexit(patience);
    return {t.printed(), t.errors(), st ? st->shellstatus() : -1};
  }

  // Starts the calculator and waits for its first screen.
  void open(std::unique_ptr<ptysession>& t, std::vector<std::string> args = {},
            std::string statehome = "") const {
    // The new session is built before the assignment destroys the one t held. A test must
    // therefore end the old session first, or two programs would briefly share the same state.
    t = std::make_unique<ptysession>(run(std::move(args), std::move(statehome)));
    ASSERT_TRUE(t->waituntil([&] { return calcshown(*t); }, patience)) << t->dump();
  }
  // Polls until the field holds exactly this text, so it also serves as the point of
  // synchronisation: once it returns without a failure, the program has handled the keys that lead
  // to that text.
  static void shows(ptysession& t, const char* field, const std::string& text) {
    ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, calcfield(field)) == text; }, patience))
        << field << " should show '" << text << "'\n"
        << t.dump();
  }
  static void ends(ptysession& t, int status = 0) {
    t.send(esc);
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), status) << t.dump();
  }
  // X and Y typed, then Enter on Mult: one record.
  static void takemult(ptysession& t, const std::string& x, const std::string& y,
                       const std::string& product) {
    // Typing into a field just entered replaces its old text, so calls can follow each other: 6
    // and 4 give 24, then 3 and 5 give 15. Waiting for Mult makes sure the product is there before
    // Enter takes it, and waiting for Memory shows that the Enter has been handled.
    t.send("\x1b[H" + x + "\t" + y);  // Home: the first field
    shows(t, "Mult", product);
    t.send(std::string(secondnotomult) + "\r");
    shows(t, "Memory", product);
  }

 private:
  // calculator() wants a scratchdir; the form's folder stands in.
  const scratchdir& scratchdirless() const { return form_; }

  scratchdir form_;
  workdir home_;
};

TEST_F(keeping, TypedValuesAndMemoryComeBackAndFreshStartsFromTheFile) {
  std::unique_ptr<ptysession> t;
  open(t);
  takemult(*t, "6", "4", "24");
  ends(*t);
  if (HasFatalFailure()) return;

  // The second run types nothing. 6, 4 and the 24 in Memory must come from the kept state, while
  // Mult 24 and Sum 10 follow from the two operands.
  open(t);
  for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
           {"FirstNo", "6"}, {"SecondNo", "4"}, {"Memory", "24"}, {"Mult", "24"}, {"Sum", "10"}})
    shows(*t, field, text);
  ends(*t);
  if (HasFatalFailure()) return;

  open(t, {"--fresh"});
  shows(*t, "FirstNo", "");
  shows(*t, "Memory", "0");
  ends(*t);
  if (HasFatalFailure()) return;
  // A fresh run that changed nothing left the kept state as it was.
  open(t);
  shows(*t, "FirstNo", "6");
  ends(*t);

  EXPECT_EQ(modeof(state() / "quintaro"), 0700u);
  EXPECT_EQ(modeof(forms()), 0700u);
  EXPECT_EQ(modeof(statefile()), 0600u);
  EXPECT_EQ(modeof(state() / "quintaro" / "history"), 0600u);
}

TEST_F(keeping, AnEditedFormTakesNoStaleValue) {
  std::unique_ptr<ptysession> t;
  open(t);
  t->send("6\t4");
  shows(*t, "Mult", "24");
  ends(*t);
  if (HasFatalFailure()) return;
  // SecondNo one cell shorter: the same fields by name, but another form.
  std::string text = contents(formfile());
  const std::string from = "field(\"SecondNo\",real,2,54,23)";
  // Without this check a changed form text would make find() return npos, and replace() would
  // throw instead of giving a clear failure.
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "field(\"SecondNo\",real,2,54,22)");
  std::ofstream(formfile(), std::ios::binary) << text;
  open(t);
  // An empty field is also what the screen shows before any restoring, so the test waits for
  // output to settle; otherwise a stale value drawn a little later would be missed.
  ASSERT_TRUE(t->waitquiet(milliseconds(100), patience));
  EXPECT_EQ(fieldshown(*t, calcfield("FirstNo")), "") << t->dump();
  ends(*t);
}

TEST_F(keeping, EnterOnAResultIsARecordThatEvalRecomputes) {
  std::unique_ptr<ptysession> t;
  open(t);
  takemult(*t, "1.5", "-2", "-3");
  ends(*t);
  if (HasFatalFailure()) return;

  const printed history = cli({"--history"});
  EXPECT_EQ(history.status, 0) << history.err;
  const auto records = lines(history.out);
  ASSERT_EQ(records.size(), 1u) << history.out;
  const auto f = tabfields(records[0]);
  // The size is asserted before indexing: six leading fields, then at least one input. Without it
  // a short record would make f[5] or begin() + 6 run past the end.
  ASSERT_GE(f.size(), 7u) << records[0];
  EXPECT_TRUE(f[0].ends_with("Z")) << f[0];
  EXPECT_EQ(f[1], "quintaro");
  EXPECT_EQ(f[2], fs::canonical(formfile()).string());
  EXPECT_EQ(f[3], "Mult");
  EXPECT_EQ(f[4], "-3");
  EXPECT_EQ(f[5], "-3");
  // Memory is empty here although Enter has just stored -3 in it: a record holds the inputs as
  // they were before its own result was taken.
  EXPECT_EQ(std::vector<std::string>(f.begin() + 6, f.end()),
            (std::vector<std::string>{"FirstNo=1.5", "SecondNo=-2", "Memory="}));
  // The same inputs give the same text.
  std::vector<std::string> eval = {"--eval", formfile().string()};
  // The record's inputs already have the NAME=text form that --eval takes, so they are passed on
  // unchanged: FirstNo=1.5, SecondNo=-2 and the empty Memory= must give -3 again.
  eval.insert(eval.end(), f.begin() + 6, f.end());
  const printed again = cli(eval);
  EXPECT_NE(again.out.find("Mult\t-3\n"), std::string::npos) << again.out << again.err;

  const printed json = cli({"--history", "--json", formfile().string()});
  EXPECT_NE(json.out.find("\"field\": \"Mult\", \"text\": \"-3\", \"value\": \"-3\", \"inputs\": "
                          "{\"FirstNo\": \"1.5\", \"SecondNo\": \"-2\", \"Memory\": \"\"}}\n"),
            std::string::npos)
      << json.out;
  // Another form's records are not this one's; --clear forgets them.
  EXPECT_EQ(cli({"--history", "/nonexistent/OTHER.FMT"}).out, "");
  EXPECT_EQ(cli({"--history", "--clear", formfile().string()}).status, 0);
  EXPECT_EQ(cli({"--history"}).out, "");
}

TEST_F(keeping, ARecordKeepsTheShownTextAndTheValueBehindAFormat) {
  // The temporary stream is closed at the end of this statement, so the added line is on disk
  // before open() starts the program.
  std::ofstream(formfile(), std::ios::app) << "format(\"Quo\",\"0.00\")\n";
  std::unique_ptr<ptysession> t;
  open(t);
  t->send("2\t3");
  // A formatted number stands at the right of its cells.
  ASSERT_TRUE(
      t->waituntil([&] { return fieldshown(*t, calcfield("Quo")).ends_with(" 0.67"); }, patience))
      << t->dump();
  // Six tabs lead from SecondNo to Mult and a seventh to Quo. 2 / 3 is shown as 0.67, but Memory
  // receives the value behind the format, 0.66666666667; the record must hold both.
  t->send(std::string(secondnotomult) + "\t\r");  // Enter on Quo
  shows(*t, "Memory", "0.66666666667");
  ends(*t);
  if (HasFatalFailure()) return;
  const auto records = lines(cli({"--history"}).out);
  ASSERT_EQ(records.size(), 1u);
  const auto f = tabfields(records[0]);
  ASSERT_GE(f.size(), 6u);
  EXPECT_EQ(f[3], "Quo");
  EXPECT_EQ(f[4], "0.67");
  EXPECT_EQ(f[5], "0.66666666667");
}

TEST_F(keeping, PgUpAndPgDnStepThroughThisFormsResults) {
  std::unique_ptr<ptysession> t;
  open(t);
  takemult(*t, "6", "4", "24");
  takemult(*t, "3", "5", "15");
  t->send(
      "\x1b[H"
      "\x1b[3~"
      "9");  // FirstNo: 3 becomes 9
  // 9 times 5 is 45, a state that belongs to neither record. Stepping back to the newest end must
  // bring this unsaved input back, not the last record.
  shows(*t, "Mult", "45");
  t->send(pgup);
  ASSERT_TRUE(t->waituntil([&] { return t->contains(" 2/2 "); }, patience)) << t->dump();
  shows(*t, "FirstNo", "3");
  shows(*t, "Mult", "15");
  t->send(pgup);
  ASSERT_TRUE(t->waituntil([&] { return t->contains(" 1/2 "); }, patience)) << t->dump();
  shows(*t, "FirstNo", "6");
  shows(*t, "SecondNo", "4");
  shows(*t, "Memory", "0");  // as it was when the record was taken
  t->send(pgup);             // the oldest: nothing further
  // If the PgUp at the oldest record had wrapped round or been counted, this one PgDn would not
  // land on the second record, whose FirstNo is 3.
  t->send(pgdn);
  shows(*t, "FirstNo", "3");
  t->send(pgdn);  // back to what the user had typed
  shows(*t, "FirstNo", "9");
  shows(*t, "Memory", "15");
  EXPECT_EQ(t->bells(), 0);
  ends(*t);
}

TEST_F(keeping, TheListRecallsAndDeletesRecordsNewestFirst) {
  constexpr const char* f2 = "\x1bOQ";
  std::unique_ptr<ptysession> t;
  open(t);
  takemult(*t, "6", "4", "24");
  takemult(*t, "3", "5", "15");
  t->send(f2);
  ASSERT_TRUE(t->waituntil([&] { return t->contains(" history "); }, patience)) << t->dump();
  // Newest first, each with its field, text and inputs.
  const auto newest = t->find("Mult 15  FirstNo=3 SecondNo=5 Memory=24");
  const auto oldest = t->find("Mult 24  FirstNo=6 SecondNo=4");
  ASSERT_TRUE(newest && oldest) << t->dump();
  EXPECT_EQ(oldest->row, newest->row + 1);
  t->send("\x1b[B\r");  // Down, Enter: the older one
  shows(*t, "FirstNo", "6");
  shows(*t, "Mult", "24");
  ASSERT_TRUE(t->waituntil([&] { return !t->contains(" history "); }, patience)) << t->dump();
  EXPECT_TRUE(t->contains("Operand X")) << "the form is shown whole again\n" << t->dump();
  t->send(f2);
  ASSERT_TRUE(t->waituntil([&] { return t->contains(" history "); }, patience)) << t->dump();
  // The older record was recalled last, yet Del removes the newest: the list opens with its top
  // line selected again.
  t->send("\x1b[3~");  // Del: the newest goes
  ASSERT_TRUE(t->waituntil([&] { return !t->contains("Mult 15"); }, patience)) << t->dump();
  t->send(esc);
  ASSERT_TRUE(t->waituntil([&] { return !t->contains(" history "); }, patience)) << t->dump();
  shows(*t, "FirstNo", "6");  // Esc recalls nothing
  ends(*t);
  const auto records = lines(cli({"--history"}).out);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].find("\tMult\t24\t"), std::string::npos) << records[0];
}

TEST_F(keeping, TheListInATooSmallFormSaysItNeedsMoreRoom) {
  workdir small;
  small.writeform(
      "windowsize(5,26)\nfield(\"FirstNo\",real,1,2,20)\ntxtfield(0,1,10,\"Operand\")\n");
  // The small form lies in another folder, but the environment from run() still names the
  // fixture's home, so both runs share one state. open() is not used, since calcshown() looks for
  // the calculator's own form; the label "Operand" marks the first screen instead.
  launch how = run();
  how.workdir = small.path();
  formsized(how, 5, 26);
  auto t = std::make_unique<ptysession>(how);
  ASSERT_TRUE(t->waituntil([&] { return t->contains("Operand"); }, patience)) << t->dump();
  t->send("8\x1b[21~");  // F10 takes the 8
  ASSERT_TRUE(t->waitexit(patience));
  t = std::make_unique<ptysession>(how);
  ASSERT_TRUE(t->waituntil([&] { return t->contains("Operand"); }, patience)) << t->dump();
  t->send("\x1bOQ");
  ASSERT_TRUE(t->waituntil([&] { return t->contains("needs more room"); }, patience)) << t->dump();
  ends(*t);
}

TEST_F(keeping, KilledASecondAfterAChangeKeepsIt) {
  std::unique_ptr<ptysession> t;
  open(t);
  t->send("7");
  // EtoX showing e to the 7th, 1096.6331584, proves that the form has taken the 7 before the clock
  // for the write starts.
  shows(*t, "EtoX", "1096.6331584");
  ASSERT_TRUE(t->waituntil(
      [&] {
        // The line feed in the searched text makes sure the whole line is there. The folder test
        // comes first because statefile() throws while there is no folder.
        return fs::exists(forms()) && !statefile().empty() &&
               contents(statefile()).find("FirstNo=7\n") != std::string::npos;
      },
      milliseconds(1000)))
      << "written within a second";
  // SIGKILL cannot be caught, so the program gets no chance to write on its way out; the next run
  // can only find what was already on disk.
  t->sendsignal(SIGKILL);
  ASSERT_TRUE(t->waitexit(patience));
  open(t);
  shows(*t, "FirstNo", "7");
  ends(*t);
}

TEST_F(keeping, EveryOrdinaryWayOutWritesAtOnce) {
  struct way {
    const char* name;
    void (*leave)(ptysession&);
  } ways[] = {
      {"SIGTERM", [](ptysession& t) { t.sendsignal(SIGTERM); }},
      {"SIGHUP", [](ptysession& t) { t.sendsignal(SIGHUP); }},
      {"hang-up", [](ptysession& t) { t.hangup(); }},
      {"F10", [](ptysession& t) { t.send("\x1b[21~"); }},
  };
  int n = 0;
  for (const way& w : ways) {
    std::unique_ptr<ptysession> t;
    open(t);
    // The rounds type 11, 22, 33 and 44, so a value left from the round before cannot pass for the
    // new one. Home and two Dels first clear the two digits that the previous round left.
    const std::string typed = std::to_string(++n * 11);
    t->send("\x1b[H\x1b[3~\x1b[3~" + typed);
    shows(*t, "FirstNo", typed);
    // Well inside the second a change may wait.
    w.leave(*t);
    ASSERT_TRUE(t->waitexit(patience)) << w.name;
    open(t);
    shows(*t, "FirstNo", typed);
    ends(*t);
  }
}

TEST_F(keeping, KeptValuesThatStopTheFormAtOnceAreNotUsed) {
  std::unique_ptr<ptysession> t;
  open(t);
  // The product of these inputs would be 1e400, and the form stops on them and waits for a key.
  // Restoring them would stop the next run at its start as well, so that run must say so and begin
  // empty.
  t->send("1e200\t1e200");
  ASSERT_TRUE(t->waituntil([&] { return t->contains("Press the SPACE bar"); }, patience))
      << t->dump();
  // Kept while the stop still waits for its key.
  EXPECT_TRUE(t->waituntil(
      [&] {
        return fs::exists(forms()) && !statefile().empty() &&
               contents(statefile()).find("SecondNo=1e200") != std::string::npos;
      },
      milliseconds(1000)));
  t->send(" ");
  ASSERT_TRUE(t->waitexit(patience));
  ASSERT_NE(contents(statefile()).find("SecondNo=1e200"), std::string::npos)
      << "the error stop's key wrote the state";
  open(t);
  ASSERT_TRUE(t->waituntil([&] { return t->contains("kept values not used"); }, patience))
      << t->dump();
  EXPECT_EQ(fieldshown(*t, calcfield("FirstNo")), "");
  ends(*t);
}

// Each way the state folder can fail: the program runs, says so once on the
// frame, and ends with status 0.
TEST_F(keeping, AStateThatCannotBeKeptIsSaidOnceAndTheFormRuns) {
  // Each round first lets a normal run leave a state file, then spoil() damages it and returns the
  // state home for the next run. An empty string keeps the fixture's own; only the last case
  // returns another, a path below /dev/null, which cannot have entries.
  struct fault {
    const char* name;
    // Spoils the state of a form that has one kept; the state home to use.
    std::string (*spoil)(const keeping&);
    const char* says;
  } faults[] = {
      {"symlink",
       [](const keeping& k) {
         // The real state moves to a name without the .state extension and the link takes its
         // place, so statefile() still finds exactly one match: the link.
         const fs::path file = k.statefile();
         fs::rename(file, k.forms() / "elsewhere");
         fs::create_symlink(k.forms() / "elsewhere", file);
         return std::string();
       },
       "symbolic link"},
      {"corrupt",
       [](const keeping& k) {
         // The literal is split because E is a hex digit: written in one piece, the escape would
         // run on into it and give another character.
         std::ofstream(k.statefile()) << "\x7f"
                                         "ELF\x02\x01\x01";
         return std::string();
       },
       "not a state file"},
      {"folder",
       [](const keeping& k) {
         const fs::path file = k.statefile();
         fs::remove(file);
         fs::create_directory(file);
         return std::string();
       },
       "not a regular file"},
      {"state home is a file", [](const keeping&) { return std::string("/dev/null/state"); },
       "Not a directory"},
  };
  for (const fault& f : faults) {
    std::unique_ptr<ptysession> t;
    fs::remove_all(state());
    open(t);
    t->send("5");
    shows(*t, "FirstNo", "5");
    ends(*t);
    if (HasFatalFailure()) return;
    const std::string statehome = f.spoil(*this);
    // is_regular_file() follows links, so in the symlink case this is the text of the link's
    // target, and the comparison at the end also shows that nothing was written through the link.
    // A folder gives "", and the comparison is skipped.
    const std::string before = fs::is_regular_file(statefile()) ? contents(statefile()) : "";
    open(t, {}, statehome);
    // Said at start, or else at the first write of a change.
    if (!t->waituntil([&] { return t->contains(f.says); }, milliseconds(300))) t->send("6");
    ASSERT_TRUE(t->waituntil([&] { return t->contains(f.says); }, milliseconds(3000)))
        << f.name << '\n'
        << t->dump();
    EXPECT_TRUE(t->contains("state not kept")) << f.name << '\n' << t->dump();
    t->send("7");  // the note is gone at the next key, and never shown again
    // Only the last digit is compared, because what stands before the 7 depends on whether the 6
    // was sent and whether a kept 5 was read.
    ASSERT_TRUE(t->waituntil([&] { return fieldshown(*t, calcfield("FirstNo")).ends_with("7"); },
                             patience));
    // A change may wait up to a second before it is written. A quiet of 1.5 seconds covers the
    // write that the 7 causes, so a repeated note would be on the screen by now.
    ASSERT_TRUE(t->waitquiet(milliseconds(1500), milliseconds(5000)));
    EXPECT_FALSE(t->contains("not kept")) << f.name << '\n' << t->dump();
    ends(*t);
    EXPECT_EQ(t->errors(), "") << f.name;
    if (!before.empty()) {
      EXPECT_EQ(contents(statefile()), before) << f.name;
    }
  }
}

// A state folder on a file system of its own (a mount namespace of the
// run's own): read-only, or full. What was kept stays whole.
TEST_F(keeping, AReadOnlyOrFullStateFolderIsSaidOnceAndLosesNothing) {
  // A mount namespace of one's own usually needs privileges that a build machine or container may
  // not grant, so the test is skipped there rather than failed.
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace here (unshare -m)";
  std::unique_ptr<ptysession> t;
  open(t);
  t->send("5");
  shows(*t, "FirstNo", "5");
  ends(*t);
  if (HasFatalFailure()) return;
  const std::string kept = contents(statefile());
  const fs::path saved = home_path() / "saved";
  // The kept state moves aside and an empty folder becomes the mount point. Each run mounts a 4
  // KiB tmpfs there and copies the saved state into it, so both cases start from the same files.
  fs::rename(state(), saved);
  fs::create_directory(state());
  const std::string mount = "mount -t tmpfs -o size=4k,mode=0700 tmpfs '" + state().string() +
                            "' && cp -a '" + saved.string() + "/.' '" + state().string() + "' && ";
  const struct {
    const char* name;
    std::string then;
    const char* says;
  } cases[] = {
      {"read-only", "mount -o remount,ro '" + state().string() + "' && ", "Read-only file system"},
      {"full",
       "(dd if=/dev/zero of='" + state().string() + "/fill' bs=1k count=64 2>/dev/null; true) && ",
       "No space left on device"},
  };
  for (const auto& c : cases) {
    launch how = run();
    const std::string program = how.program;
    how.program = "/usr/bin/unshare";
    // exec replaces the shell with the program, so the session's process, and with it the exit
    // status that ends() checks, is the program's own.
    how.args = {"-m", "sh", "-c", mount + c.then + "exec '" + program + "'"};
    t = std::make_unique<ptysession>(how);
    ASSERT_TRUE(t->waituntil([&] { return calcshown(*t); }, patience)) << c.name << t->dump();
    shows(*t, "FirstNo", "5");  // read as kept
    t->send("6");
    ASSERT_TRUE(
        t->waituntil([&] { return t->contains(" state not kept: " + std::string(c.says) + " "); },
                     milliseconds(3000)))
        << c.name << '\n'
        << t->dump();
    t->send("7");
    shows(*t, "FirstNo", "67");  // typed over the 5
    ASSERT_TRUE(t->waitquiet(milliseconds(1500), milliseconds(5000)));
    EXPECT_FALSE(t->contains("not kept")) << c.name << " is said once\n" << t->dump();
    ends(*t);
    EXPECT_EQ(t->errors(), "") << c.name;
    // The mount was the run's own: the folder below holds what was kept.
    EXPECT_FALSE(fs::exists(state() / "quintaro")) << c.name;
    EXPECT_EQ(contents(saved / "quintaro" / "forms" / statefile_name(saved)), kept) << c.name;
  }
}

TEST_F(keeping, OneLineOrModeWithoutAFormLeavesNoFile) {
  // The value is a bad one on purpose: reading it would put a warning on standard error, so an
  // empty err shows that --eval did not open the settings.
  settings("history = maybe\n");
  const printed eval = cli({"--eval", formfile().string(), "FirstNo=2"});
  EXPECT_EQ(eval.status, 0);
  EXPECT_EQ(eval.err, "") << "--eval reads no settings";
  EXPECT_EQ(cli({"-e", "1+1"}).out, "2\n");
  EXPECT_EQ(cli({"--check", formfile().string()}).status, 0);
  EXPECT_FALSE(fs::exists(state())) << "nothing written";
}

TEST_F(keeping, BadSettingsLinesAreWarningsAndTheSwitchesWork) {
  settings("# mine\nhistory = maybe\nhistory-size = 10\nrestore = off\ncolour = red\n");
  std::unique_ptr<ptysession> t;
  open(t);
  takemult(*t, "6", "4", "24");
  ends(*t);
  EXPECT_NE(t->errors().find("quintaro: quintaro.conf:2: "), std::string::npos) << t->errors();
  EXPECT_NE(t->errors().find("quintaro: quintaro.conf:5: "), std::string::npos) << t->errors();
  EXPECT_FALSE(fs::exists(forms())) << "restore = off writes no state";
  EXPECT_EQ(lines(cli({"--history"}).out).size(), 1u);
  settings("history = off\n");
  open(t);
  // This file no longer says restore = off, but the run before wrote no state, so there is nothing
  // to restore and the field starts empty.
  shows(*t, "FirstNo", "");
  takemult(*t, "6", "4", "24");
  t->send(pgup);
  ASSERT_TRUE(t->waitquiet(milliseconds(100), patience));
  EXPECT_FALSE(t->contains(" 1/1 ")) << "history = off recalls nothing";
  ends(*t);
  EXPECT_EQ(t->errors(), "");
  EXPECT_EQ(lines(cli({"--history"}).out).size(), 1u) << "and records nothing";
}

TEST_F(keeping, TwoCopiesAppendingAtOnceKeepEveryRecordWhole) {
  constexpr int each = 1000;
  // The limit lies well above the 2000 records the two copies write together, so a missing record
  // cannot be put down to the history being cut to size.
  settings("history-size = 5000\n");
  std::unique_ptr<ptysession> a, b;
  open(a);
  open(b);
  for (auto* t : {a.get(), b.get()}) {
    t->send("6\t4" + std::string(secondnotomult));
    shows(*t, "Mult", "24");
  }
  // Enter on Mult, a thousand times in each copy, both at once.
  const std::string enters(each, '\r');
  a->send(enters);
  b->send(enters);
  const auto count = [&] {
    return static_cast<int>(lines(contents(state() / "quintaro" / "history")).size());
  };
  ASSERT_TRUE(a->waituntil(
      [&] {
        // waituntil() serves only a's terminal. Without this pump, b's unsent Enters would stay
        // pending and its output unread, and b could stop before its thousandth record.
        b->pump(milliseconds(0));
        // The file holds one line more than there are records: 2001 lines here, against the 2000
        // that --history prints below.
        return count() == 2 * each + 1;
      },
      milliseconds(60000)))
      << count();
  ends(*a);
  ends(*b);
  const auto records = lines(cli({"--history"}).out);
  ASSERT_EQ(records.size(), 2u * each);
  // The first Enter in a copy finds Memory empty and later ones find 24, hence the two endings. A
  // record torn or mixed with the other copy's would match neither.
  for (const std::string& r : records)
    ASSERT_TRUE(r.ends_with("\tMult\t24\t24\tFirstNo=6\tSecondNo=4\tMemory=24") ||
                r.ends_with("\tMult\t24\t24\tFirstNo=6\tSecondNo=4\tMemory="))
        << r;
}

}  // namespace
}  // namespace quintaro::e2e
