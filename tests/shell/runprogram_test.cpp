/*
 * Runs whole forms with scripted keys and checks the screen, the form's records and the outcome
 * they leave. A memorybackend hands over the keys, a console draws on it, and an engine joins that
 * console to a formdb. runform needs openformwindow to be called first, while runprogram opens the
 * window itself and turns errors, signals and Ctrl-C into a status and messages. Some backends
 * override waitkeys, the point where the program rests for a key, to record the screen or to throw
 * there. The error stop is tested both alone and through runprogram.
 */
#include "shell/runprogram.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "console/printers.h"
#include "errors/errorline.h"
#include "errors/runerror.h"
#include "formdb/records.h"
#include "keyboard/keyprinter.h"
#include "scrhnd/painting.h"
#include "shell/errorstop.h"
#include "shell/runform.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

// The casts are needed because braces do not allow narrowing an int to 16 bits.
rec::field field(const char* name, fieldtype type, int row, int col, int length) {
  return {name, type, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col),
          static_cast<std::int16_t>(length)};
}

// Extended keys are a 0 followed by a code. A plain literal would end at that 0 when turned into a
// string, so the bytes are pushed one by one.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    db.add({rec::windowsize{5, 30}});
    db.add({field("FirstNo", fieldtype::real, 1, 2, 23)});
    db.add({field("Count", fieldtype::int_, 2, 2, 5)});
    db.add({rec::txtfield{0, 1, 10, "Operand"}});
  }
  // Takes screen rows, which are one more than the form's rows because the frame uses screen row
  // 0.
  std::string row(int r) const { return testing::rowtext(testing::display(con), r); }

  formdb db;
  // The order of these members matters: con is built on mb, and e on db and con. The constructor's
  // body adds the records only after e exists.
  memorybackend mb;
  console con{mb};
  engine e{db, con};
};

TEST(IsEndKey, OnlyEscAndF10) {
  EXPECT_TRUE(isendkey(keyevent::of(keykind::esc)));
  EXPECT_TRUE(isendkey(keyevent::fkey(10)));
  for (int n : {1, 9, 11, 30}) EXPECT_FALSE(isendkey(keyevent::fkey(n))) << n;
  EXPECT_FALSE(isendkey(keyevent::of(keykind::cr)));
  EXPECT_FALSE(isendkey(keyevent::of(keykind::break_)));
  // The kind of the event decides: a character with Esc's code 27 is not the Esc key.
  EXPECT_FALSE(isendkey(keyevent::character(27)));
}

TEST_F(ProgramTest, EscEndsWithTheFirstFieldActive) {
  mb.type("\x1b");
  const auto out = runprogram(db, con);
  EXPECT_EQ(out.status, exitstatus::ended);
  EXPECT_TRUE(out.messages.empty());
  EXPECT_EQ(db.activefield(), "FirstNo");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 2}));
  EXPECT_EQ(testing::records<rec::notopline>(db).size(), 1u)
      << "the calculator runs with the status line off";
  EXPECT_EQ(row(1).substr(2, 7), "Operand");
  EXPECT_EQ(testing::display(con).at(0, 0).ch, 218) << "the form window is framed";
}

TEST_F(ProgramTest, F10IsRefusedWhileTheActiveFieldIsInvalid) {
  ASSERT_TRUE(openformwindow(e, "off"));
  mb.type("\t");                   // to Count
  mb.type("x");                    // an int field holding "x"
  mb.type(bytes({0, 68}));         // F10: refused, bell
  mb.type(bytes({0, 61}));         // F3: no meaning
  mb.type(bytes({0, 75, 0, 83}));  // Left, Del: the field is empty again
  mb.type(bytes({0, 68}));         // F10: accepted
  const auto k = runform(e, "off");
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, keyevent::fkey(10));
  // The one bell is that of the refused F10; the meaningless F3 stays silent.
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_EQ(db.activefield(), "Count");
  // Deleting the last character removes the field's text altogether instead of leaving an empty
  // string.
  EXPECT_EQ(db.textof("Count"), std::nullopt);
}

TEST_F(ProgramTest, TheResultIsTheActiveFieldAsShownAfterF10Only) {
  // The trailing blanks fit into the 23 cells of the field but are missing from the result.
  mb.type("12.5   ");
  mb.type(bytes({0, 68}));
  auto out = runprogram(db, con);
  EXPECT_EQ(out.status, exitstatus::ended);
  EXPECT_EQ(out.result, "12.5");
  EXPECT_EQ(db.activefield(), "FirstNo");

  // A fresh form and console, so that nothing typed in the first run can show up in the second.
  formdb again;
  again.add({rec::windowsize{5, 30}});
  again.add({field("FirstNo", fieldtype::real, 1, 2, 23)});
  memorybackend esc;
  console escon{esc};
  esc.type("7\x1b");
  out = runprogram(again, escon);
  EXPECT_EQ(out.status, exitstatus::ended);
  EXPECT_FALSE(out.result) << "Esc chooses nothing";
}

// Keeps one screen row (the frame's bottom line) of every screen the
// program rested on.
class framewatch : public memorybackend {
 public:
  explicit framewatch(int row) : row_(row) {}
  // Looks at the screen before the base class hands over the next keys, so a line shows the effect
  // of the keys before it. Equal neighbours are kept once: lines holds changes, not waits.
  void waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) override {
    if (lines.empty() || lines.back() != testing::rowtext(shown, row_))
      lines.push_back(testing::rowtext(shown, row_));
    memorybackend::waitkeys(keys, shown, cursor, idle);
  }
  std::vector<std::string> lines;

 private:
  int row_;
};

TEST(RunForm, APasteIsTypedIntoTheActiveFieldOnly) {
  formdb db;
  db.add({rec::windowsize{5, 30}});
  db.add({field("FirstNo", fieldtype::real, 1, 2, 6)});
  db.add({field("SecondNo", fieldtype::real, 1, 12, 6)});
  // Memory has a value but no field on the form, so the paste must leave it alone.
  db.add({rec::value{"Memory", "9"}});
  memorybackend mb;
  console con{mb};
  engine e{db, con};
  ASSERT_TRUE(openformwindow(e, "off"));
  mb.type("1");
  // Five cells are left after the 1, so 2.5e+ goes in and 10 is dropped without a bell. The field
  // reads 12.5e+ with the cursor still on its last cell; the 7 then replaces the + and moves on to
  // SecondNo.
  mb.type({inputitem::ofpaste("2.5e+10")});  // cut at the field's end
  mb.type("7");  // a key after the paste: on the last cell, then on to SecondNo
  mb.type(bytes({0, 68}));
  ASSERT_EQ(runform(e, "off"), keyevent::fkey(10));
  EXPECT_EQ(db.textof("FirstNo"), "12.5e7");
  EXPECT_EQ(db.activefield(), "SecondNo");
  EXPECT_EQ(db.textof("Memory"), "9");
  EXPECT_EQ(mb.bells(), 0);
}

TEST(RunForm, CtrlInsCopiesAndNotesItUntilTheNextKey) {
  formdb db;
  db.add({rec::windowsize{5, 30}});
  db.add({field("FirstNo", fieldtype::real, 1, 2, 10)});
  db.add({field("Sum", fieldtype::real, 2, 2, 10)});
  db.add({rec::value{"FirstNo", "4"}});
  // SecondNo is only a value without a field, yet Sum uses it: 4 + 3 = 7.
  db.add({rec::value{"SecondNo", "3"}});
  // A form of 5 by 30 takes a window of 8 by 33, so its bottom line is screen row 7.
  framewatch mb(7);
  console con{mb};
  engine e{db, con};
  ASSERT_TRUE(openformwindow(e, "off"));
  // Must be taken before any key, as the plain line the later ones are compared with.
  const std::string frame = testing::rowtext(testing::display(con), 7);
  const std::string ctrlins = bytes({0, 146});
  mb.type(ctrlins);
  mb.type("\t");
  mb.type(ctrlins);
  mb.type("\x1b");
  ASSERT_EQ(runform(e, "off"), keyevent::of(keykind::esc));
  EXPECT_EQ(mb.copied(), (std::vector<std::string>{"4", "7"}));
  EXPECT_EQ(mb.bells(), 0);
  // At the left end of the bottom line, after the corner and one line cell.
  const std::string noted = frame.substr(0, 2) + " copy sent to the terminal " + frame.substr(29);
  // The note is 27 characters long, so the frame resumes at 2 + 27 = 29. The four rests are the
  // start, the first copy, the Tab that clears the note, and the second copy; Esc then ends the
  // run without another rest.
  EXPECT_EQ(mb.lines, (std::vector<std::string>{frame, noted, frame, noted}));
  EXPECT_EQ(db.activefield(), "Sum");
}

TEST_F(ProgramTest, EscEndsEvenWithAnInvalidField) {
  ASSERT_TRUE(openformwindow(e, "off"));
  // Tab moves to Count, where x is no valid int. Esc still ends the run, and the bad text stays in
  // the field.
  mb.type("\tx\x1b");
  const auto k = runform(e, "off");
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, keyevent::of(keykind::esc));
  EXPECT_EQ(db.textof("Count"), "x");
}

TEST_F(ProgramTest, KeysTypedAheadAreHandledBeforeTheFirstDrawingEnds) {
  db.add({rec::value{"FirstNo", "5"}});
  ASSERT_TRUE(openformwindow(e, "off"));
  // Unlike type, whose keys arrive when the program rests, this key is already waiting while the
  // form is being drawn.
  mb.typeahead("\x1b");
  const auto k = runform(e, "off");
  ASSERT_TRUE(k);
  EXPECT_EQ(row(1).substr(2, 7), "       ") << "the waiting key stopped the drawing";
  // The field's value was drawn before the drawing stopped, so fields come before texts. The field
  // at 1, 2 shows at screen 2, 3 because of the frame.
  EXPECT_EQ(row(2).substr(3, 1), "5");
}

TEST(RunForm, AFormWithoutFieldsPaintsItsTextsAndHasNoResult) {
  formdb db;
  db.add({rec::windowsize{3, 20}});
  db.add({rec::txtfield{1, 1, 5, "Hello"}});
  memorybackend mb;
  console con(mb);
  engine e{db, con};
  ASSERT_TRUE(openformwindow(e, "off"));
  // No key is typed: without fields runform paints and returns at once.
  EXPECT_EQ(runform(e, "off"), std::nullopt);
  EXPECT_EQ(testing::rowtext(testing::display(con), 2).substr(2, 5), "Hello");
}

// A 5 by 30 form of real fields on rows 1 to 3, in this order, with the
// operands' texts.
formdb calcform(std::initializer_list<const char*> names, const char* first, const char* second) {
  formdb db;
  db.add({rec::windowsize{5, 30}});
  int row = 1;
  for (const char* name : names) db.add({field(name, fieldtype::real, row++, 2, 23)});
  db.add({rec::value{"FirstNo", first}});
  db.add({rec::value{"SecondNo", second}});
  return db;
}

std::string trimmed(std::string row) {
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST(RunProgram, ARunTimeErrorEndsThroughTheErrorStop) {
  // The product would be 1e400, beyond a double's range, which raises error 1023 while the form is
  // painted.
  formdb db = calcform({"FirstNo", "SecondNo", "Mult"}, "1e200", "1e200");
  memorybackend mb;
  console con(mb);
  mb.type(" ");
  const auto out = runprogram(db, con);
  EXPECT_EQ(out.status, exitstatus::runerror);
  ASSERT_EQ(out.messages.size(), 2u);
  EXPECT_NE(out.messages[0].find("1023"), std::string::npos) << out.messages[0];
  EXPECT_EQ(out.messages[1], "Program interrupted");
  const screen& s = testing::display(con);
  // On the bottom lines of the form's window, inside what the form used:
  // the window (33 wide) is narrower than the message, which is wrapped.
  EXPECT_EQ(trimmed(testing::rowtext(s, 6)), "1023 Arithmetic result out of");
  // The message is 35 characters long and the window 33 wide. It breaks after "of", at 29, and
  // fills the last two of the window's rows 0 to 7.
  EXPECT_EQ(trimmed(testing::rowtext(s, 7)), "range");
  for (int c : {0, 4, 32}) EXPECT_EQ(s.at(6, c).attr, 0x0F) << "one band, blanks too: " << c;
  EXPECT_EQ(s.at(6, 33).attr, 0x07) << "as wide as the window";
  EXPECT_EQ(testing::rowtext(s, 2).substr(0, 19), "Press the SPACE bar")
      << "below the cursor's row 1";
  EXPECT_EQ(s.at(2, 0).attr, 0x0F);
  EXPECT_EQ(testing::rowtext(s, 3).substr(0, 19), "Program interrupted");
  EXPECT_EQ(s.at(10, 10), (cell{' ', 0x07})) << "the stop covers the whole screen";
  EXPECT_EQ(mb.waits(), 1) << "one key, the space, ended it";
}

TEST(ErrorStop, PromptNeverCoversTheMessage) {
  memorybackend mb;
  console con(mb);
  con.openwindow(81, 0x17, 0x42, 20, 0, 4, 40);  // cursor on screen row 21
  // The prompt would go on row 22, just below the cursor, but the message is there, so it moves to
  // 23 and the closing line to 24.
  mb.type(bytes({0, 72}));                       // an extended key is taken whole
  errorstop(con, errors::division);
  EXPECT_EQ(testing::rowtext(testing::display(con), 22).substr(0, 4), "1014");
  EXPECT_EQ(testing::rowtext(testing::display(con), 23).substr(0, 19), "Press the SPACE bar");
  EXPECT_EQ(testing::rowtext(testing::display(con), 24).substr(0, 19), "Program interrupted");
  // The key's second byte must not stay behind as a key of its own.
  EXPECT_FALSE(con.keywaiting());
}

// The message wrapped on a narrow window's bottom rows, the prompt below
// the cursor where that is free, else just above the message.
TEST(ErrorStop, ANarrowWindowWrapsTheMessageOnItsBottomRows) {
  struct row {
    const char* what;
    int cursorrow;  // in the window
    int promptrow;  // on the screen
  };
  // "Program interrupted" comes on the row below the prompt at the end.
  for (const row& r :
       {row{"prompt below the cursor", 1, 3}, row{"cursor above the message", 3, 4}}) {
    SCOPED_TRACE(r.what);
    memorybackend mb;
    console con(mb);
    // The window covers rows 0 to 6 and columns 0 to 22, so the message breaks after "result", at
    // 22 characters, and takes rows 5 and 6.
    con.openwindow(81, 0x17, 0x42, 0, 0, 7, 23);  // windowsize(4,20)
    // Window row 1 is screen row 2, and row 3 below it is free. Window row 3 is screen row 4, with
    // the message right below, so the prompt goes on row 4 itself.
    con.setcursor(r.cursorrow, 2);
    mb.type(" ");
    errorstop(con, errors::arithmetic);
    const screen& s = testing::display(con);
    // With the prompt on row 4 the closing line lands on row 5, over the first half of the
    // message, so that half can be checked only in the other case.
    if (r.promptrow == 3) {
      EXPECT_EQ(trimmed(testing::rowtext(s, 5)), "1023 Arithmetic result");
    }
    EXPECT_EQ(trimmed(testing::rowtext(s, 6)), "out of range");
    EXPECT_EQ(testing::rowtext(s, r.promptrow).substr(0, 19), "Press the SPACE bar");
    EXPECT_EQ(s.at(6, 22).attr, 0x0F);
    EXPECT_EQ(s.at(6, 23).attr, 0x07);
  }
}

// A backend whose user presses Ctrl-C as soon as the program rests.
class breakingbackend : public memorybackend {
 public:
  void waitkeys(inputqueue&, const screen&, screenpos, bool) override { throw breakrequest{}; }
};

// A form whose first paint raises error 1014 (1e300 / 1e-300).
formdb divisionform() {
  // The quotient would be 1e600. An overflow in a division is reported as 1014, whereas the
  // product above gives 1023.
  return calcform({"FirstNo", "Quo", "SecondNo"}, "1e300", "1e-300");
}

// A backend whose user's terminal is closed as soon as the program rests.
class hangupbackend : public memorybackend {
 public:
  void waitkeys(inputqueue&, const screen&, screenpos, bool) override { throw fatalsignal{1}; }
};

TEST(RunProgram, ASignalDuringTheErrorStopKeepsTheError) {
  formdb db = divisionform();
  hangupbackend mb;
  console con(mb);
  // The error comes up in the first paint, so the first rest, where the signal is thrown, is
  // already inside the error stop.
  const auto out = runprogram(db, con);
  // 128 plus the signal's number 1. The message of the error is still returned, without the
  // "Program interrupted" that a finished stop adds.
  EXPECT_EQ(out.status, 129);
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_NE(out.messages[0].find("1014"), std::string::npos) << out.messages[0];
}

// A backend that has no memory left once the program rests.
class outofmemorybackend : public memorybackend {
 public:
  void waitkeys(inputqueue&, const screen&, screenpos, bool) override { throw std::bad_alloc{}; }
};

TEST(RunProgram, OutOfMemoryDuringTheErrorStopEndsAsTheStopDoes) {
  formdb db = divisionform();
  outofmemorybackend mb;
  console con(mb);
  const auto out = runprogram(db, con);
  // The status and the message remain those of the division error; the lack of memory that cut the
  // stop short does not replace them.
  EXPECT_EQ(out.status, exitstatus::runerror);
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_EQ(out.messages[0], errorline(errors::division));
  // The ready-made line must stay equal to the text built from the error's number.
  EXPECT_EQ(errorline(errors::outofmemory), outofmemoryline);
}

TEST(RunProgram, CtrlCWritesProgramInterrupted) {
  formdb db;
  db.add({rec::windowsize{5, 30}});
  db.add({field("FirstNo", fieldtype::real, 1, 2, 23)});
  breakingbackend mb;
  console con(mb);
  const auto out = runprogram(db, con);
  EXPECT_EQ(out.status, exitstatus::interrupted);
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_EQ(out.messages[0], "Program interrupted");
  // The cursor rests in the field at form row 1, screen row 2, so the text goes on row 3. It
  // starts at column 1, inside the frame, while the error stop writes from column 0.
  EXPECT_EQ(testing::rowtext(testing::display(con), 3).substr(1, 19), "Program interrupted")
      << "on the line below the cursor, in the form window";
}

}  // namespace
}  // namespace quintaro
