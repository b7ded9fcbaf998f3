// What the terminal sends that is no key, through the real program: its own
// strings (colour, clipboard and identification replies), a key string cut
// by the bell's flush, and the control keys that are characters.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

// One real field and one text field, so that every byte typed shows.
constexpr const char* twofields =
    "windowsize(5,30)\n"
    "field(\"FirstNo\",real,1,2,23)\n"
    "field(\"Note\",str,2,2,23)\n"
    "txtfield(0,1,10,\"Operand\")\n";
constexpr formfield firstno{"FirstNo", 1, 2, 23};

class keystrings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writeform(twofields);
    launch how;
    how.program = QUINTARO_BINARY;
    how.workdir = dir_.path();
    how.env = terminalenv();
    formsized(how, 5, 30);
    t_.emplace(how);
    ASSERT_TRUE(t_->waituntil(
        [&] { return t_->contains("Operand") && cursorat(*t_, firstno.cell()); }, patience))
        << t_->dump();
  }

  ptysession& term() { return *t_; }
  // Waits until FirstNo shows `text` and nothing more comes.
  bool shows(const std::string& text) {
    return t_->waituntil([&] { return fieldshown(*t_, firstno) == text; }, patience) &&
           t_->waitquiet(milliseconds(100), patience) && fieldshown(*t_, firstno) == text;
  }

 private:
  workdir dir_;
  std::optional<ptysession> t_;
};

TEST_F(keystrings, TerminalStringsAreNeverTyped) {
  auto& t = term();
  const std::string hostile[] = {
      "\x1b]11;rgb:ffff/ffff/dddd\x07",                  // background colour reply
      "\x1b]10;rgb:0000/0000/0000\x1b\\",                // foreground colour reply, ST
      "\x1b]52;c;MTIzKzQ1Ng==\x07",                      // clipboard reply
      "\x1bP>|xterm(388)\x1b\\",                         // terminal version
      "\x1bP1+r6b637575=1b4f41\x1b\\",                   // capability reply
      "\x1b_Gi=31;OK\x1b\\",                             // application string
      "\x1b^9\x1b\\\x1bX8\x1b\\",                        // privacy message, start of string
      "\x1b]4;1;rgb:cd/00/00\x1b]4;2;rgb:00/cd/00\x07",  // one cut off by the next
  };
  t.send("1");
  for (const std::string& s : hostile) t.send(s);
  // One cut in two on its way, as over a slow link.
  t.send("\x1b]11;rgb:12");
  ASSERT_TRUE(t.waitquiet(milliseconds(2), patience));
  t.send("34/5678/9abc\x07");
  t.send("2");
  EXPECT_TRUE(shows("12")) << t.dump();
  EXPECT_EQ(t.bells(), 0) << t.dump();
}

// Past any length a reply might have, and in the C1 forms UTF-8 carries:
// still no string is typed.
TEST_F(keystrings, LongStringsAndC1FormsAreNeverTyped) {
  auto& t = term();
  const std::string hostile[] = {
      "\x1b]52;c;" + std::string(6000, 'Q') + "\x07",  // a long clipboard reply
      "\x1bP1$r" + std::string(6000, '7') + "\x1b\\",  // DCS
      "\x1b_G" + std::string(6000, '8') + "\x1b\\",    // APC
      "\xc2\x9d"
      "52;c;" +
          std::string(5000, 'Q') + "\xc2\x9c",  // C1 OSC and ST
      "\xc2\x90"
      ">|xterm(388)\x1b\\",  // C1 DCS
      "\xc2\x9f"
      "Gi=31;OK\xc2\x9c",  // C1 APC
      "\xc2\x9e"
      "9\xc2\x9c\xc2\x98"
      "8\x1b\\",  // C1 PM, C1 SOS
      "\xc2\x9b"
      "99;99z",  // C1 CSI
  };
  t.send("1");
  for (const std::string& s : hostile) t.send(s);
  t.send("2");
  EXPECT_TRUE(shows("12")) << t.dump();
  EXPECT_EQ(t.bells(), 0) << t.dump();
}

TEST_F(keystrings, AKeyStringCutByTheBellIsDroppedWhole) {
  auto& t = term();
  t.send("x");
  ASSERT_TRUE(shows("x")) << t.dump();
  // Tab is refused (x is no number): the bell throws away what is typed
  // ahead, which here is the head of Right. Its tail comes after.
  t.send("\t\x1b[");
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  t.send("C");
  ASSERT_TRUE(t.waituntil([&] { return t.bells() == 1; }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(100), patience));
  t.send("9");
  EXPECT_TRUE(shows("x9")) << "the tail of a key string was typed\n" << t.dump();
}

TEST_F(keystrings, CtrlJAndCtrlBackslashAreCharacters) {
  auto& t = term();
  t.send("1\n2\x1c");
  // Code page 437 shows 10 as ◙ and 28 as ∟; Enter is CR alone.
  EXPECT_TRUE(shows("1\u25d92\u221f")) << t.dump();
  EXPECT_FALSE(t.status()) << "Ctrl-\\ ended the program\n" << t.dump();
  t.send("\r\x1b");
  const auto st = t.waitexit(patience);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(modediff(t.startmodes(), t.modes()), "") << "the quit character is not back";
}

}  // namespace
}  // namespace quintaro::e2e
