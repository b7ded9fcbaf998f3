// What the program says on its own screen: why a key did nothing, on the
// bottom line of the frame until the next key; and F1's list of every key
// in a window over the form.

#include <gtest/gtest.h>

#include <string>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

// Each key that the program refuses says why, where the bell rings and
// where it stays silent alike; a narrow window shows the short form.
TEST(notes, ARefusedKeySaysWhyOnTheFrameUntilTheNextKey) {
  scratchdir dir;
  dir.writeform(
      "windowsize(5,30)\n"
      "field(\"FirstNo\",real,1,2,10)\n"
      "field(\"Count\",int,2,2,10)\n"
      "field(\"Sum\",real,3,2,10)\n"
      "field(\"T\",real,4,2,10)\n"
      "formula(\"T\",\"1 / FirstNo\")\n"
      "txtfield(0,1,10,\"Operand\")\n");
  launch how = calculator(dir);
  formsized(how, 5, 30);
  ptysession t(how);
  ASSERT_TRUE(t.waituntil(
      [&] {
        return t.contains("Operand") && cursorat(t, {2, 3});
      },
      patience))
      << t.dump();
  const std::string frame = t.rowtext(7);
  // At the left end of the bottom line, after the corner and one line cell.
  const auto noted = [&](const std::string& note) {
    if (note.empty()) return t.rowtext(7) == frame;
    return t.find(note) == position{7, 2};
  };
  struct step {
    const char* label;
    const char* keys;
    const char* note;  // "": the frame as it was
    int bells;         // in all, so far
  };
  const step steps[] = {
      {"a letter in a real field, then Tab", "x\t", " not a number ", 1},
      {"the next key", "\x7f", "", 1},
      {"out of range in an int field", "\t40000\t", " not a whole number ", 2},
      {"corrected", "\x7f\x7f\x7f\x7f\x7f", "", 2},
      {"typing into a result", "\t5", " a result: Enter stores it ", 2},
      {"Enter on a formula without a result", "\t\r", " no result to store ", 3},
      {"the next key", "\x1b[A", "", 3},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.label);
    t.send(s.keys);
    ASSERT_TRUE(t.waituntil([&] { return noted(s.note) && t.bells() == s.bells; }, patience))
        << "want \"" << s.note << "\"\n"
        << t.dump();
  }
  EXPECT_EQ(fieldshown(t, {"Sum", 3, 2, 10}), "0") << "nothing typed into the result";
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// F1 lists every key, those of the history and the plot too, in a window
// over the form; keys do nothing to the form meanwhile, Esc or F1 closes
// it and the form is back as it was.
TEST(keyhelp, F1ListsEveryKeyOverTheFormAndEscOrF1ClosesIt) {
  for (const char* close : {"\x1b", "\x1bOP"}) {
    SCOPED_TRACE(close[1] == 'O' ? "F1 closes" : "Esc closes");
    scratchdir dir;
    ptysession t(calculator(dir));
    ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();
    t.send("12");
    const formfield& first = calcfield("FirstNo");
    ASSERT_TRUE(t.waituntil([&] { return fieldshown(t, first) == "12"; }, patience));
    const std::string before = t.screentext();
    t.send("\x1bOP");
    for (const char* key :
         {"Tab, Shift-Tab", "PgUp, PgDn", "F2", "F5", "F10", "Ctrl-Ins", "Ins", "Esc"})
      ASSERT_TRUE(t.waituntil([&] { return t.contains(key); }, patience)) << key << t.dump();
    EXPECT_FALSE(t.contains("Operand X")) << "over the form\n" << t.dump();
    const auto top = t.find(" Keys ");
    ASSERT_TRUE(top) << t.dump();
    EXPECT_GT(top->row, 0) << "inside the form's window";
    t.send("7");
    t.send(close);
    ASSERT_TRUE(t.waituntil([&] { return t.screentext() == before; }, patience))
        << "the form as it was, 7 not typed\n"
        << t.dump();
    EXPECT_TRUE(cursorat(t, first.cell(2)));
    t.send("\x1b");
    ASSERT_TRUE(t.waitexit(patience)) << t.dump();
  }
}

}  // namespace
}  // namespace quintaro::e2e
