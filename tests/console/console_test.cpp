/*
 * Drives the console through an in-memory backend and checks the resulting screen cells, cursor
 * positions, input results and error codes. Each test queues its input in the backend, calls the
 * console, then reads the screen back through the testing helpers. Coordinates passed to the
 * console after a window is open count from its inner area, while those used on the display count
 * from the whole screen, so a framed window shifts them by one row and one column. Rejected calls
 * are caught by errorof, which hands back the error code.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/printers.h"
#include "errors/errorof.h"
#include "errors/runerror.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using testing::errorof;

class ConsoleTest : public ::testing::Test {
 protected:
  // Must stay declared before the console: members are built in declaration order and destroyed in
  // reverse, so the backend outlives the console that is bound to it.
  memorybackend mb;
  console con{mb};
};

TEST_F(ConsoleTest, WindowBoundsAndNumbers) {
  // A window has to end within 25 rows and 80 columns: top 24 with height 1 gives 25 and passes,
  // top 1 with height 25 gives 26 and fails. The rows share one console, so windows opened by
  // earlier rows are still there for later ones.
  struct row {
    const char* what;
    int number, frame, top, left, height, width, error;
  } rows[] = {
      {"whole screen, framed", 1, 0x42, 0, 0, 25, 80, 0},
      {"one cell, no frame", 2, 0, 24, 79, 1, 1, 0},
      {"framed needs three rows", 3, 0x42, 0, 0, 2, 10, errors::windowoutside},
      {"framed needs three columns", 3, 0x42, 0, 0, 10, 2, errors::windowoutside},
      {"past the bottom", 3, 0, 1, 0, 25, 80, errors::windowoutside},
      {"past the right edge", 3, 0, 0, 1, 25, 80, errors::windowoutside},
      {"negative row", 3, 0, -1, 0, 5, 5, errors::windowoutside},
      {"zero height", 3, 0, 0, 0, 0, 5, errors::windowoutside},
      {"number 0", 0, 0, 0, 0, 5, 5, errors::windownumber},
      {"number 128", 128, 0, 0, 0, 5, 5, errors::windownumber},
      {"number 127", 127, 0, 0, 0, 5, 5, 0},
  };
  for (const auto& r : rows) {
    // No error gives an empty result, which value_or turns into 0, the table's mark for success.
    // EXPECT rather than ASSERT lets the remaining rows run after a failure.
    EXPECT_EQ(errorof([&] {
                con.openwindow(r.number, 0x17, static_cast<std::uint8_t>(r.frame), r.top, r.left,
                               r.height, r.width);
              }).value_or(0),
              r.error)
        << r.what;
  }
}

TEST_F(ConsoleTest, FrameAndClearedInnerArea) {
  // Top 1, left 2, height 4 and width 6 cover screen rows 1 to 4 and columns 2 to 7. The frame
  // takes one cell on each side, leaving an inner area of 2 by 4 that starts at screen 2,3.
  con.openwindow(81, 0x17, 0x42, 1, 2, 4, 6);
  const screen& s = testing::display(con);
  EXPECT_EQ(s.at(1, 2), (cell{218, 0x42}));
  EXPECT_EQ(s.at(1, 7), (cell{191, 0x42}));
  EXPECT_EQ(s.at(4, 2), (cell{192, 0x42}));
  EXPECT_EQ(s.at(4, 7), (cell{217, 0x42}));
  EXPECT_EQ(s.at(1, 4), (cell{196, 0x42}));
  EXPECT_EQ(s.at(3, 2), (cell{179, 0x42}));
  EXPECT_EQ(s.at(2, 3), (cell{' ', 0x17}));
  EXPECT_EQ(s.at(0, 0), (cell{' ', 0x07})) << "outside the window stays";
  EXPECT_EQ(con.currentwindow(), 81);
  EXPECT_EQ(con.getcursor(), (windowpos{0, 0}));
  EXPECT_EQ(con.cursoronscreen(), (screenpos{2, 3}));
  const auto inner = testing::innerarea(con, 81);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->height, 2);
  EXPECT_EQ(inner->width, 4);
}

TEST_F(ConsoleTest, CursorBoundsAndEachWindowKeepsItsOwn) {
  con.openwindow(85, 0x70, 0, 0, 0, 1, 30);
  // Column 29 is the last of an unframed window 30 wide. It is set before the second window opens,
  // so that coming back to 85 shows whether its cursor survived.
  con.setcursor(0, 29);
  con.openwindow(81, 0x17, 0x42, 1, 0, 10, 30);
  // The frame reduces 10 by 30 to 8 by 28, so 7,27 is the last valid position, and row 8 or column
  // 28 is already outside.
  EXPECT_EQ(errorof([&] { con.setcursor(8, 0); }), errors::posoutside);
  EXPECT_EQ(errorof([&] { con.setcursor(0, 28); }), errors::posoutside);
  EXPECT_EQ(errorof([&] { con.setcursor(-1, 0); }), errors::posoutside);
  con.setcursor(7, 27);
  con.selectwindow(85);
  EXPECT_EQ(con.getcursor(), (windowpos{0, 29}));
  con.selectwindow(81);
  EXPECT_EQ(con.getcursor(), (windowpos{7, 27}));
  EXPECT_EQ(errorof([&] { con.selectwindow(3); }), errors::nowindow);
  // A number beyond 127 gives the same error here as an unopened one; only openwindow reports
  // windownumber.
  EXPECT_EQ(errorof([&] { con.selectwindow(200); }), errors::nowindow);
}

TEST_F(ConsoleTest, NoWindowYet) {
  EXPECT_EQ(errorof([&] { con.setcursor(0, 0); }), errors::nowindow);
  EXPECT_EQ(errorof([&] { con.writefield(0, 0, 1, "x"); }), errors::nowindow);
}

TEST_F(ConsoleTest, WritefieldChangesCharactersOnlyAndPaintfieldAttributesOnly) {
  con.openwindow(81, 0x17, 0x42, 0, 0, 5, 12);  // inner 3 x 10
  con.setcursor(2, 1);
  // Painted before the write, so the cells show that writing text keeps an attribute already
  // there. Inner 1,2 is screen 2,3.
  con.paintfield(1, 2, 4, 0x70);
  con.writefield(1, 2, 4, "abcdef");
  // The reference is read again after later writes, so the checks below depend on it following the
  // live screen.
  const screen& s = testing::display(con);
  EXPECT_EQ(testing::rowtext(s, 2).substr(1, 10), "  abcd    ");
  EXPECT_EQ(s.at(2, 3), (cell{'a', 0x70}));
  EXPECT_EQ(s.at(2, 2), (cell{' ', 0x17}));
  con.writefield(1, 2, 4, "xy");
  EXPECT_EQ(testing::rowtext(s, 2).substr(3, 4), "xy  ") << "shorter text is padded with blanks";
  EXPECT_EQ(s.at(2, 6).attr, 0x70);
  EXPECT_EQ(con.getcursor(), (windowpos{2, 1})) << "the cursor stays";
  // Both at once: the text cut or padded, every cell in the attribute.
  con.writefield(0, 0, 5, "abcdefg", 0x4e);
  // The two fields cover screen columns 1 to 5 and 7 to 9. Columns 6 and 10 lie just outside them
  // and must keep the window's own attribute.
  con.writefield(0, 6, 3, "z", 0x4e);
  EXPECT_EQ(testing::rowtext(s, 1).substr(1, 10), "abcde z   ");
  for (int c : {1, 5, 7, 9}) EXPECT_EQ(s.at(1, c).attr, 0x4e) << "column " << c;
  EXPECT_EQ(s.at(1, 6).attr, 0x17);
  EXPECT_EQ(s.at(1, 10).attr, 0x17);

  // The start column must lie inside the inner width of 10 even for an empty field, so 0,10,0
  // fails where 0,9,0 passes. Start plus count may reach 10 but not exceed it.
  struct row {
    int r, c, n, error;
  } rows[] = {{0, 0, 10, 0},
              {0, 0, 11, errors::posoutside},
              {0, 10, 0, errors::posoutside},
              {0, 9, 0, 0},
              {3, 0, 1, errors::posoutside},
              {0, 0, -1, errors::posoutside},
              {-1, 0, 1, errors::posoutside}};
  for (const auto& r : rows) {
    // The text is empty throughout, so the outcome depends on position and count alone. All three
    // calls must apply the same bounds.
    EXPECT_EQ(errorof([&] { con.writefield(r.r, r.c, r.n, ""); }).value_or(0), r.error)
        << "write " << r.r << "," << r.c << "," << r.n;
    EXPECT_EQ(errorof([&] { con.paintfield(r.r, r.c, r.n, 0x70); }).value_or(0), r.error)
        << "paint " << r.r << "," << r.c << "," << r.n;
    EXPECT_EQ(errorof([&] { con.writefield(r.r, r.c, r.n, "", 0x70); }).value_or(0), r.error)
        << "both " << r.r << "," << r.c << "," << r.n;
  }
}

TEST_F(ConsoleTest, PastesAndCopyRequestsAreTakenApartFromKeys) {
  const inputitem paste = inputitem::ofpaste("3.14");
  // The explicit length is needed because a string built from the bare literal would end at its
  // leading zero byte.
  const std::string ctrlins("\0\x92", 2);
  mb.typeahead({paste});
  mb.typeahead(ctrlins + "7");
  mb.typeahead({paste});
  mb.typeahead(std::string("\0\x52", 2));
  EXPECT_FALSE(con.takecopyrequest()) << "a paste is in front";
  EXPECT_EQ(con.takepaste(), "3.14");
  EXPECT_FALSE(con.takepaste());
  EXPECT_TRUE(con.takecopyrequest());
  EXPECT_FALSE(con.takecopyrequest());
  EXPECT_EQ(con.getkeybyte(), '7');
  EXPECT_TRUE(con.keywaiting()) << "a paste counts as a key";
  EXPECT_EQ(con.getkeybyte(), 0) << "a reader of keys skips the paste";
  EXPECT_EQ(con.getkeybyte(), 0x52);
  // Once the first 0 is read, the bytes left are 3, 0, 0x92. The copy request is recognised only
  // when its own 0 is at the front, which takes reading the 3 first.
  mb.typeahead(std::string("\0\x03", 2) + ctrlins);
  EXPECT_EQ(con.getkeybyte(), 0);
  EXPECT_FALSE(con.takecopyrequest()) << "inside an extended key";
  EXPECT_EQ(con.getkeybyte(), 3);
  EXPECT_TRUE(con.takecopyrequest());
}

TEST_F(ConsoleTest, ReadfieldGivesTheCellsCharacters) {
  con.openwindow(81, 0x17, 0x42, 0, 0, 5, 12);
  con.writefield(1, 2, 4, "ab");
  EXPECT_EQ(con.readfield(1, 1, 6), " ab   ");
  // Column 8 plus 3 cells gives 11, one more than the inner width of 10.
  EXPECT_EQ(errorof([&] { (void)con.readfield(1, 8, 3); }), errors::posoutside);
}

TEST_F(ConsoleTest, NoteCoversTheTopFrameAtItsRightEndUntilCleared) {
  con.openwindow(81, 0x17, 0x42, 2, 1, 5, 14);  // frame columns 1 to 14
  const std::string frame = testing::rowtext(testing::display(con), 2);
  con.writefield(0, 0, 12, "inner");
  // Four characters end at column 12, so they fill columns 9 to 12 and leave one line character
  // and the corner visible to their right.
  con.shownote(" ok ");
  EXPECT_EQ(testing::rowtext(testing::display(con), 2).substr(1, 14),
            "\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4 ok \xc4\xbf");
  EXPECT_EQ(testing::display(con).at(2, 10).attr, 0x42) << "in the frame's colours";
  EXPECT_EQ(con.readfield(0, 0, 5), "inner");
  // Saving the covered cells a second time would store the note itself, and clearing would then
  // bring the note back instead of the frame.
  con.shownote(" ok ");  // again: what it covers is still the frame
  con.clearnote();
  EXPECT_EQ(testing::rowtext(testing::display(con), 2), frame);
  con.clearnote();
  EXPECT_EQ(testing::rowtext(testing::display(con), 2), frame);
}

// The mark stands on the bottom frame line beside the note on the top one;
// the empty text takes it away, and each keeps what it covers.
TEST_F(ConsoleTest, MarkCoversTheBottomFrameBesideTheNote) {
  con.openwindow(81, 0x17, 0x42, 2, 1, 5, 14);  // frame rows 2 to 6
  const std::string top = testing::rowtext(testing::display(con), 2);
  const std::string bottom = testing::rowtext(testing::display(con), 6);
  EXPECT_EQ(con.lastrow(), 6);
  // Five characters fill columns 8 to 12, the same right end as the note. Clearing the note must
  // restore only the top line, and the empty mark only the bottom one.
  con.showmark(" Ins ");
  con.shownote(" ok ");
  EXPECT_EQ(testing::rowtext(testing::display(con), 6).substr(1, 14),
            "\xc0\xc4\xc4\xc4\xc4\xc4\xc4 Ins \xc4\xd9");
  con.showmark(" Ins ");  // again: nothing changes
  con.clearnote();
  EXPECT_EQ(testing::rowtext(testing::display(con), 2), top);
  EXPECT_NE(testing::rowtext(testing::display(con), 6), bottom) << "the mark stays";
  con.showmark("");
  EXPECT_EQ(testing::rowtext(testing::display(con), 6), bottom);
}

TEST_F(ConsoleTest, NoNoteWithoutRoomOrFrame) {
  con.openwindow(2, 0x17, 0, 3, 0, 3, 30);
  const std::string above = testing::rowtext(testing::display(con), 2);
  con.shownote("note");
  EXPECT_EQ(testing::rowtext(testing::display(con), 2), above) << "a window without a frame";
  // At 5 columns wide the top line is shorter than the 8 characters of the note, so nothing is
  // drawn, not even a cut version.
  con.openwindow(81, 0x17, 0x42, 10, 0, 4, 5);
  const std::string frame = testing::rowtext(testing::display(con), 10);
  con.shownote("too wide");
  EXPECT_EQ(testing::rowtext(testing::display(con), 10), frame);
}

TEST_F(ConsoleTest, ANewWindowPutsTheFrameBackFirst) {
  con.openwindow(81, 0x17, 0x42, 0, 0, 5, 20);
  const std::string frame = testing::rowtext(testing::display(con), 0);
  con.shownote("note");
  // Row 3 lies inside window 81, so the windows overlap. Clearing the note after reselecting 81
  // must leave this row alone.
  con.openwindow(3, 0x70, 0, 3, 0, 1, 20);
  con.selectwindow(81);
  con.clearnote();
  EXPECT_EQ(testing::rowtext(testing::display(con), 0), frame);
  EXPECT_EQ(testing::display(con).at(3, 0).attr, 0x70) << "the new window is not overwritten";
}

TEST_F(ConsoleTest, KeyBytesFilterCtrlZAndCtrlPButNotExtendedCodes) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x10
  // escape. The second half needs its length for the embedded zero bytes.
  mb.typeahead(std::string("a\x10"
                           "b\x1a",
                           4) +
               std::string("\0\x10\0\x1a", 4));
  EXPECT_TRUE(con.keywaiting());
  EXPECT_EQ(con.getkeybyte(), 'a');
  EXPECT_EQ(con.getkeybyte(), 'b') << "Ctrl-P is skipped";
  // An empty result does not mean the queue is empty: the Ctrl-Z is consumed and the next call
  // goes on with the byte after it.
  EXPECT_EQ(con.getkeybyte(), std::nullopt) << "Ctrl-Z has no result";
  EXPECT_EQ(con.getkeybyte(), 0);
  EXPECT_EQ(con.getkeybyte(), 16) << "an extended code is never filtered";
  EXPECT_EQ(con.getkeybyte(), 0);
  EXPECT_EQ(con.getkeybyte(), 26);
  EXPECT_FALSE(con.keywaiting());
}

// A click is an item of its own among the key bytes: no run of key bytes
// can be taken for one, and a reader of keys passes over it.
TEST_F(ConsoleTest, AClickIsAnItemOfItsOwn) {
  con.openwindow(1, 0x07, 0x07, 2, 3, 5, 10);  // inner area from screen 3,4
  // The first four bytes are plain keys and must come out one by one. Screen 4,6 minus the inner
  // origin 3,4 gives window position 1,2, while 0,0 lies outside the window.
  mb.typeahead({inputitem::ofkey(0), inputitem::ofkey(0xFF), inputitem::ofkey(5),
                inputitem::ofkey(6), inputitem::ofclick({4, 6}), inputitem::ofclick({0, 0}),
                inputitem::ofkey('x')});
  EXPECT_FALSE(con.clickwaiting());
  EXPECT_EQ(con.getkeybyte(), 0);
  EXPECT_EQ(con.getkeybyte(), 0xFF);
  EXPECT_EQ(con.getkeybyte(), 5);
  EXPECT_EQ(con.getkeybyte(), 6);
  ASSERT_TRUE(con.clickwaiting());
  EXPECT_EQ(con.takeclick(), (windowpos{1, 2}));
  EXPECT_TRUE(con.clickwaiting());
  EXPECT_EQ(con.getkeybyte(), 'x') << "the click outside the window was passed over";
  EXPECT_FALSE(con.keywaiting());
}

TEST_F(ConsoleTest, SoundbellDiscardsEveryWaitingKey) {
  mb.typeahead("123");
  // Unlike typeahead, this key does not count as waiting yet, so the bell leaves it alone and
  // keywaiting stays false until getkeybyte fetches it.
  mb.type("x");
  ASSERT_TRUE(con.keywaiting());
  con.soundbell();
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_FALSE(con.keywaiting());
  EXPECT_EQ(con.getkeybyte(), 'x') << "keys typed later still arrive";
}

// A user who presses a key the moment the bell rings.
class quickuser : public memorybackend {
 public:
  void bell() override {
    // The base call keeps the bell count that the test checks. The key is queued while soundbell
    // is still running, which makes the order of its steps visible.
    memorybackend::bell();
    typeahead("7");
  }
};

TEST(SoundBell, AKeyPressedOnceTheBellRangIsKept) {
  quickuser mb;
  console con(mb);
  mb.typeahead("123");
  ASSERT_TRUE(con.keywaiting());
  // Waiting keys have to be discarded before the bell rings; discarding afterwards would also drop
  // the 7.
  con.soundbell();
  EXPECT_EQ(mb.bells(), 1);
  ASSERT_TRUE(con.keywaiting()) << "the key after the bell was discarded with those before it";
  EXPECT_EQ(con.getkeybyte(), '7');
  EXPECT_FALSE(con.keywaiting());
}

TEST_F(ConsoleTest, WritenewlineGoesBelowTheCursorAndScrollsAtTheBottom) {
  con.openwindow(1, 0x07, 0, 0, 0, 3, 20);
  // Writefield leaves the cursor on row 0, so the first new line lands on row 1 and the next on
  // row 2. The fourth text finds no row below and scrolls, which pushes "first" out and moves
  // "second" to row 0.
  con.writefield(0, 0, 20, "first");
  con.writenewline("second");
  EXPECT_EQ(testing::rowtext(testing::display(con), 1).substr(0, 6), "second");
  con.writenewline("third");
  con.writenewline("fourth");
  EXPECT_EQ(testing::rowtext(testing::display(con), 0).substr(0, 6), "second");
  EXPECT_EQ(testing::rowtext(testing::display(con), 2).substr(0, 6), "fourth");
}

}  // namespace
}  // namespace quintaro
