#include "scrhnd/painting.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "console/printers.h"
#include "errors/runerror.h"
#include "scrhnd/formrig.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using testing::formrig;

// The first two must agree with the attributes the form window is opened with. The third marks
// input fields and also fills the status window.
constexpr std::uint8_t formattr = 0x17;
constexpr std::uint8_t frameattr = 0x42;
constexpr std::uint8_t highlight = 0x70;

// Has no SetUp, so each test decides whether a window size is recorded before openformwindow runs.
class OpenFormWindow : public ::testing::Test, protected formrig {};

TEST_F(OpenFormWindow, OffOpensTheFramedFormWindowAtTheTop) {
  size(6, 20);
  ASSERT_TRUE(openformwindow(e, "off"));
  EXPECT_EQ(con.currentwindow(), formwindownumber);
  const auto inner = testing::innerarea(con, formwindownumber);
  ASSERT_TRUE(inner);
  // rows + 3 by cols + 3 with the frame: the inner area is rows + 1 by cols + 1.
  EXPECT_EQ(inner->top, 1);
  EXPECT_EQ(inner->left, 1);
  EXPECT_EQ(inner->height, 7);
  EXPECT_EQ(inner->width, 21);
  const screen& s = testing::display(con);
  // The window is 9 rows by 23 columns, so its frame corners fall on (0, 0) and (8, 22), and the
  // blank inner cells run from (1, 1) to (7, 21).
  EXPECT_EQ(s.at(0, 0), (cell{218, frameattr}));
  EXPECT_EQ(s.at(8, 22), (cell{217, frameattr}));
  EXPECT_EQ(s.at(1, 1), (cell{' ', formattr}));
  EXPECT_EQ(s.at(7, 21), (cell{' ', formattr}));
  EXPECT_EQ(s.at(9, 0), cell{}) << "nothing below the frame";
  EXPECT_FALSE(testing::innerarea(con, 85)) << "no status window with \"off\"";
}

// The status window takes screen row 0 over the full outer width, 30 + 3 = 33 columns. The form
// moves down by one, so its 9 rows cover screen rows 1 to 9.
TEST_F(OpenFormWindow, OnPutsTheStatusWindowAboveTheForm) {
  size(6, 30);
  field("A", fieldtype::str, 0, 0, 4);
  ASSERT_TRUE(openformwindow(e, "on"));
  EXPECT_EQ(con.currentwindow(), formwindownumber);
  const auto status = testing::innerarea(con, 85);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->top, 0);
  EXPECT_EQ(status->left, 0);
  EXPECT_EQ(status->height, 1);
  EXPECT_EQ(status->width, 33);
  const screen& s = testing::display(con);
  EXPECT_EQ(s.at(0, 0), (cell{' ', highlight}));
  EXPECT_EQ(s.at(0, 32), (cell{' ', highlight}));
  EXPECT_EQ(s.at(1, 0), (cell{218, frameattr})) << "form frame starts on screen row 1";
  EXPECT_EQ(s.at(9, 32), (cell{217, frameattr}));

  db.recordvalue("A", "abcd");
  showfields(e);
  // Row 2 is one status row plus one frame row, and the substring starts at 1 to step over the
  // left frame column.
  EXPECT_EQ(testing::rowtext(s, 2).substr(1, 4), "abcd") << "form row 0 is screen row 2";
}

// The mode is matched exactly, so "On" and the empty string are refused even with a size recorded.
// A refused call opens neither window and leaves the screen untouched.
TEST_F(OpenFormWindow, NotTakenWithoutWindowSizeOrForAnotherMode) {
  EXPECT_FALSE(openformwindow(e, "off"));
  EXPECT_FALSE(openformwindow(e, "on"));
  size(5, 10);
  EXPECT_FALSE(openformwindow(e, "On"));
  EXPECT_FALSE(openformwindow(e, ""));
  EXPECT_FALSE(testing::innerarea(con, formwindownumber));
  EXPECT_FALSE(testing::innerarea(con, 85));
  EXPECT_EQ(testing::display(con).at(0, 0), cell{});
}

TEST_F(OpenFormWindow, TheFirstWindowSizeCounts) {
  size(4, 10);
  size(20, 70);
  ASSERT_TRUE(openformwindow(e, "off"));
  // From 4 by 10 the inner area is 5 by 11; the later 20 by 70 would have given 21 by 71.
  EXPECT_EQ(testing::innerarea(con, formwindownumber)->width, 11);
  EXPECT_EQ(testing::innerarea(con, formwindownumber)->height, 5);
}

// Opens the window through the rig rather than openformwindow, so these tests cover painting
// alone, with no status line.
class ShowFields : public ::testing::Test, protected formrig {
 protected:
  void SetUp() override {
    size(8, 40);
    openform(8, 40);
  }
};

TEST_F(ShowFields, DisplayTextsAreCutOrPaddedToTheField) {
  struct row {
    const char* label;
    const char* stored;
    const char* shown;
  } rows[] = {
      {"shorter text padded", "abc", "abc  "},
      {"exact length", "abcde", "abcde"},
      {"longer text cut", "abcdefgh", "abcde"},
  };
  field("A", fieldtype::str, 2, 10, 5);
  for (const auto& r : rows) {
    db.removevalues("A");
    db.recordvalue("A", r.stored);
    showfields(e);
    // Reads one cell more on each side of columns 10 to 14, so a text that spills out of its field
    // shows up as a missing blank.
    EXPECT_EQ(cells(2, 9, 7), std::string(" ") + r.shown + " ") << r.label;
  }
}

TEST_F(ShowFields, AnOldLongerTextLeavesNoTrailingCharacters) {
  field("A", fieldtype::str, 1, 3, 8);
  db.recordvalue("A", "12345678");
  showfields(e);
  db.removevalues("A");
  db.recordvalue("A", "xy");
  showfields(e);
  EXPECT_EQ(cells(1, 3, 8), "xy      ");
}

TEST_F(ShowFields, FieldsAreHighlightedAndFixedTextsKeepTheWindowAttribute) {
  field("A", fieldtype::str, 1, 5, 3);
  // The text starts in the cell right after the field, so an attribute run one cell too long on
  // either side would show. Its 14 characters are cut to 4, which leaves column 12 blank.
  text(1, 8, 4, "Label too long");
  showfields(e);
  EXPECT_EQ(attr(1, 4), formattr);
  for (int c = 5; c < 8; ++c) EXPECT_EQ(attr(1, c), highlight) << "column " << c;
  for (int c = 8; c < 12; ++c) EXPECT_EQ(attr(1, c), formattr) << "column " << c;
  EXPECT_EQ(cells(1, 8, 5), "Labe ");
}

TEST_F(ShowFields, AnInputFieldWithoutTextKeepsItsCharacters) {
  field("A", fieldtype::int_, 3, 2, 6);
  // Puts characters on the screen without storing a value. The pass then has no text for the field
  // and changes only its attribute.
  con.writefield(3, 2, 6, "left");
  showfields(e);
  EXPECT_EQ(cells(3, 2, 6), "left  ");
  EXPECT_EQ(attr(3, 2), highlight);
}

TEST_F(ShowFields, ResultFieldsShowTheirComputedText) {
  field("Pi", fieldtype::real, 0, 0, 12);
  field("Memory", fieldtype::real, 1, 0, 5);
  // The stored value must lose to the computed one. Memory has no value at all and shows as 0.
  db.recordvalue("Pi", "stored");
  showfields(e);
  EXPECT_EQ(cells(0, 0, 12), "3.1415926536");
  EXPECT_EQ(cells(1, 0, 5), "0    ");
}

// The key is looked for after a field's text is written, so even with a key waiting each pass gets
// one text onto the screen. "Empty" has no text and therefore does not end the pass.
TEST_F(ShowFields, AWaitingKeyStopsThePassAfterTheFirstWrittenField) {
  field("Empty", fieldtype::str, 0, 0, 3);
  field("Full", fieldtype::str, 1, 0, 3);
  field("Later", fieldtype::str, 2, 0, 3);
  text(3, 0, 5, "Fixed");
  db.recordvalue("Full", "abc");
  db.recordvalue("Later", "xyz");
  mb.typeahead("k");
  showfields(e);
  EXPECT_EQ(attr(0, 0), highlight) << "a field before it only gets its highlight";
  EXPECT_EQ(cells(1, 0, 3), "abc");
  EXPECT_EQ(attr(1, 0), highlight);
  EXPECT_EQ(cells(2, 0, 3), "   ") << "not reached";
  EXPECT_EQ(attr(2, 0), formattr) << "not reached";
  EXPECT_EQ(cells(3, 0, 5), "     ") << "fixed texts not reached";
  // The key is left for the reader.
  EXPECT_EQ(con.getkeybyte(), std::uint8_t{'k'});

  showfields(e);
  EXPECT_EQ(cells(2, 0, 3), "xyz") << "the next pass completes the form";
  EXPECT_EQ(cells(3, 0, 5), "Fixed");
}

TEST_F(ShowFields, AWaitingKeyStopsThePassAfterAFixedText) {
  text(0, 0, 3, "one");
  text(1, 0, 3, "two");
  mb.typeahead("k");
  showfields(e);
  EXPECT_EQ(cells(0, 0, 3), "one");
  EXPECT_EQ(cells(1, 0, 3), "   ");
}

TEST_F(ShowFields, AFormWithoutFieldsPaintsItsTexts) {
  text(0, 0, 6, "Result");
  text(4, 20, 3, "x");
  showfields(e);
  EXPECT_EQ(cells(0, 0, 6), "Result");
  EXPECT_EQ(cells(4, 20, 3), "x  ");
}

// A field is highlighted before its text is computed: a run-time error in
// the computation stops the pass with the highlight shown, and a field
// outside the window stops it with its own error first.
TEST_F(ShowFields, AnErrorInAResultStopsWithTheFieldHighlighted) {
  field("Mult", fieldtype::real, 2, 4, 6);
  // The product, 1e400, is beyond the range of a double, so computing the result fails.
  db.recordvalue("FirstNo", "1e200");
  db.recordvalue("SecondNo", "1e200");
  try {
    showfields(e);
    ADD_FAILURE() << "no error";
  } catch (const runerror& err) {
    EXPECT_EQ(err.number(), errors::arithmetic);
  }
  EXPECT_EQ(attr(2, 4), highlight);
  EXPECT_EQ(attr(2, 9), highlight);
  EXPECT_EQ(cells(2, 4, 6), "      ");

  formdb outside;
  // Columns 38 to 43 run past the inner area, which ends at column 40. The factors would still
  // overflow, so getting posoutside proves the highlight is tried before the computation.
  outside.add({rec::field{"Mult", fieldtype::real, 2, 38, 6}});
  outside.recordvalue("FirstNo", "1e200");
  outside.recordvalue("SecondNo", "1e200");
  engine far{outside, con};
  try {
    showfields(far);
    ADD_FAILURE() << "no error";
  } catch (const runerror& err) {
    EXPECT_EQ(err.number(), errors::posoutside);
  }
}

TEST_F(ShowFields, NeverMovesTheCursor) {
  field("A", fieldtype::str, 1, 0, 3);
  field("Pi", fieldtype::real, 2, 0, 12);
  text(3, 0, 3, "abc");
  db.recordvalue("A", "12");
  con.setcursor(5, 7);
  showfields(e);
  EXPECT_EQ(con.getcursor(), (windowpos{5, 7}));
  // The second pass covers the early return as well: the cursor must stay put when a key cuts
  // painting short.
  mb.typeahead("k");
  showfields(e);
  EXPECT_EQ(con.getcursor(), (windowpos{5, 7}));
}

// A repaint leaves the fixed texts alone while nothing can have written
// over them, and writes only the fields whose text changed or that were
// written outside it; the screen after every whole pass must be the one
// that writing everything gives (a fresh engine, which knows of no earlier
// pass).
TEST(ShowFieldsAgain, EveryPassShowsWhatWritingEverythingShows) {
  std::mt19937 rng(81);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int form = 0; form < 200; ++form) {
    auto kept = std::make_unique<formrig>(), fresh = std::make_unique<formrig>();
    // Fields and texts on a few rows: some forms with texts over fields or
    // over each other, most with every text apart.
    const bool crowded = pick(0, 2) == 0;
    std::vector<rec::field> fields;
    std::vector<rec::txtfield> texts;
    for (int i = pick(0, 5); i > 0; --i)
      fields.push_back({"f" + std::to_string(i), fieldtype::str,
                        static_cast<std::int16_t>(pick(0, 3)),
                        static_cast<std::int16_t>(pick(0, 9) * 4), 4});
    for (int i = pick(1, 6); i > 0; --i)
      texts.push_back({static_cast<std::int16_t>(pick(0, 3)),
                       static_cast<std::int16_t>(crowded ? pick(0, 36) : pick(0, 8) * 4 + 40),
                       static_cast<std::int16_t>(pick(1, 4)), "t" + std::to_string(i) + "xyz"});
    for (formrig* r : {kept.get(), fresh.get()}) {
      r->openform(8, 76);
      for (const auto& f : fields) r->db.add({f});
      for (const auto& t : texts) r->db.add({t});
    }
    for (int step = 0; step < 12; ++step) {
      const int action = pick(0, 4);
      const std::string name = "f" + std::to_string(pick(1, 5));
      const std::string text = std::to_string(pick(0, 99999));
      const bool waiting = pick(0, 3) == 0;
      for (formrig* r : {kept.get(), fresh.get()}) {
        if (action == 0) r->db.recordvalue(name, text);
        if (action == 1) r->db.removevalues(name);
        // The editor writes a field's cells, the field's text or not.
        if (action == 2 && r->db.fieldof(name)) {
          const auto f = *r->db.fieldof(name);
          r->con.writefield(f.row, f.col, f.length, text);
          // As the editor does: a field written outside the repaint is marked.
          r->e.changes.mark(*r->db.fieldnumberat(f.row, f.col));
        }
        if (action == 3) r->openform(8, 76);
        if (action == 4) r->db.add({rec::txtfield{2, 60, 3, "new"}});
        if (waiting) r->mb.typeahead("k");
      }
      showfields(kept->e);
      engine once{fresh->db, fresh->con};
      showfields(once);
      // A pass cut short by a waiting key writes the changed fields first,
      // a fresh engine the first fields: the next whole pass must agree.
      if (waiting) {
        for (formrig* r : {kept.get(), fresh.get()}) r->con.getkeybyte();
        showfields(kept->e);
        engine again{fresh->db, fresh->con};
        showfields(again);
      }
      for (int row = 0; row < 10; ++row) {
        ASSERT_EQ(testing::rowtext(testing::display(kept->con), row),
                  testing::rowtext(testing::display(fresh->con), row))
            << "form " << form << " step " << step << " row " << row;
        for (int col = 0; col < 80; ++col)
          ASSERT_EQ(testing::display(kept->con).at(row, col).attr,
                    testing::display(fresh->con).at(row, col).attr)
              << "form " << form << " step " << step;
      }
    }
  }
}

// A different value in every part of the reading, so that no two can be
// swapped unseen on their way to the date and time fields.
TEST(ReadClock, KeepsEveryPartInItsPlace) {
  memorybackend driver;
  driver.setclock({2026, 3, 14, 9, 5, 7, 42});
  console con{driver};
  const formdb db;
  const clockface now = readclock(con);
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.day, 14);
  EXPECT_EQ(now.hours, 9);
  EXPECT_EQ(now.minutes, 5);
  // The month and day carry no leading zero, but the minutes are padded to two digits.
  EXPECT_EQ(calcvalue(db, now, "date"), "3/14");
  EXPECT_EQ(calcvalue(db, now, "time"), "9:05");
}

// A clock that moves on by one minute at every reading.
class tickingbackend : public memorybackend {
 public:
  clockreading now() override {
    // The count starts at 59, giving 9:59 at the first reading; at 60 the division carries into
    // the hour and gives 10:00.
    clockreading r{2026, 12, 31, 9 + minutes_ / 60, minutes_ % 60, 0, 0};
    ++minutes_;
    return r;
  }
  int minutes_ = 59;
};

TEST(ReadClock, TimeComesFromOneReading) {
  tickingbackend driver;
  console con{driver};
  const formdb db;
  // Reading hours and minutes apart would give "9:00" or "10:59".
  EXPECT_EQ(calcvalue(db, readclock(con), "time"), "9:59");
  // Getting 10:00 here also shows that the first readclock took exactly one reading, since another
  // would have moved the clock to 10:01.
  EXPECT_EQ(calcvalue(db, readclock(con), "time"), "10:00");
}

}  // namespace
}  // namespace quintaro
