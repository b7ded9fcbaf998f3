#include "scrhnd/status/statusline.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/printers.h"
#include "scrhnd/status/formconsole.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using testing::formconsole;

// Where a run opens the form.
constexpr int formwindow = 81;

// The status window above the form window, framed, as a run opens them
// with the status line on: the form window is the current one.
void openwindows(console& con, int rows, int cols) {
  con.openwindow(statuswindownumber, 0x70, 0, 0, 0, 1, cols + 3);
  con.openwindow(formwindow, 0x17, 0x42, 1, 0, rows + 3, cols + 3);
}

// A form under the status line, with "on".
class StatusLine : public ::testing::Test, protected formconsole {
 protected:
  void open(int rows, int cols) {
    size(rows, cols);
    openwindows(con, rows, cols);
    db.setstatusmode("on");
  }
  // Fills the status line with '#' so that what is not written shows.
  void mark() {
    const int back = con.currentwindow();
    con.selectwindow(statuswindownumber);
    const int width = testing::innerarea(con, statuswindownumber)->width;
    con.writefield(0, 0, width, std::string(static_cast<std::size_t>(width), '#'));
    con.selectwindow(back);
  }
  // The form window current again, its cursor where it was.
  void expectbackinform(windowpos at) const {
    EXPECT_EQ(con.currentwindow(), formwindow);
    EXPECT_EQ(con.getcursor(), at);
  }
  std::string status(int col, int n) const { return cells(0, col, n, statuswindownumber); }
  std::string statusline() const {
    return cells(0, 0, testing::innerarea(con, statuswindownumber)->width, statuswindownumber);
  }
};

TEST_F(StatusLine, DrawStatusWritesTheLabelsAndLeavesTheCursorInTheForm) {
  open(10, 40);
  con.setcursor(3, 4);
  mark();
  drawstatus(db, con);
  EXPECT_EQ(status(0, 31), "ROW:      COL:                #");
  expectbackinform({3, 4});
}

TEST_F(StatusLine, UpdateStatusShowsTheCursorPosition) {
  open(20, 40);
  drawstatus(db, con);
  con.setcursor(12, 7);
  updatestatus(db, con);
  EXPECT_EQ(status(4, 4), "12  ");
  EXPECT_EQ(status(14, 4), "7   ");
  EXPECT_EQ(status(0, 4), "ROW:");
  EXPECT_EQ(status(10, 4), "COL:");
  expectbackinform({12, 7});

  con.setcursor(0, 0);
  updatestatus(db, con);
  EXPECT_EQ(status(4, 4), "0   ") << "an old longer number leaves nothing behind";
  EXPECT_EQ(status(14, 4), "0   ");
}

TEST_F(StatusLine, NothingIsWrittenWithNoTopLine) {
  open(10, 40);
  field("A", fieldtype::str, 0, 0, 5);
  db.recordinsmode();
  db.setstatusmode("off");
  mark();
  drawstatus(db, con);
  updatestatus(db, con);
  showinsmode(db, con);
  EXPECT_EQ(statusline(), std::string(43, '#'));
  EXPECT_EQ(con.currentwindow(), formwindow);
}

TEST_F(StatusLine, WithModeOffNoStatusWindowIsTouched) {
  // The calculator's own case: no status window exists at all.
  size(10, 40);
  openform(10, 40);
  db.setstatusmode("off");
  con.setcursor(2, 3);
  drawstatus(db, con);
  updatestatus(db, con);
  showinsmode(db, con);
  EXPECT_EQ(con.getcursor(), (windowpos{2, 3}));
  EXPECT_EQ(testing::display(con).at(0, 0).ch, 218) << "form frame on screen row 0";
}

TEST_F(StatusLine, WaitingKeysSkipTheUpdate) {
  open(10, 40);
  field("A", fieldtype::int_, 2, 0, 5);
  con.setcursor(2, 1);
  mark();
  mb.typeahead("x");
  updatestatus(db, con);
  con.selectwindow(statuswindownumber);
  showfieldinfo(db, con, 2, 1);
  con.selectwindow(formwindow);
  EXPECT_EQ(statusline(), std::string(43, '#'));
  EXPECT_EQ(con.getkeybyte(), std::uint8_t{'x'}) << "the key is not taken";
  updatestatus(db, con);
  EXPECT_EQ(status(4, 4), "2   ") << "catches up once the keys are read";
  EXPECT_EQ(status(30, 9), "integer A");
}

// A key that arrives at the console's n-th look at the keyboard.
class latekey : public memorybackend {
 public:
  explicit latekey(int n) : n_(n) {}
  void pollkeys(inputqueue& keys) override {
    if (++polls_ == n_) typeahead("x");
    memorybackend::pollkeys(keys);
  }

 private:
  int n_;
  int polls_ = 0;
};

TEST(StatusLineKeys, AKeyArrivingAfterTheFieldSearchSkipsTheFixedText) {
  latekey mb(2);
  console con(mb);
  formdb db;
  db.add({rec::windowsize{5, 40}});
  db.add({rec::txtfield{1, 0, 5, "Label"}});
  openwindows(con, 5, 40);
  db.setstatusmode("on");
  con.selectwindow(statuswindownumber);
  showfieldinfo(db, con, 1, 2);
  EXPECT_EQ(testing::rowtext(testing::display(con), 0).substr(30, 6), "      ");
  EXPECT_TRUE(con.keywaiting());
}

TEST_F(StatusLine, ShowInsModeShowsTheModeWord) {
  open(10, 40);
  con.setcursor(4, 6);
  mark();
  showinsmode(db, con);
  EXPECT_EQ(status(19, 11), "#overwrite#");
  db.recordinsmode();
  showinsmode(db, con);
  EXPECT_EQ(status(19, 11), "#insert   #");
  expectbackinform({4, 6});
}

// showfieldinfo and writestatus write into the current window, which is the
// status window when updatestatus calls them.
TEST_F(StatusLine, FieldInfoShowsWhatLiesUnderTheCursor) {
  open(10, 70);
  text(1, 2, 6, "Label:");                 // cells 2 to 7, and 8 just behind it
  field("Num", fieldtype::real, 1, 8, 4);  // cells 8 to 11
  text(2, 0, 30, "Covered");               // a fixed text under a field
  field("Both", fieldtype::int_, 2, 5, 3);
  field("Words", fieldtype::str, 3, 0, 3);
  field("Later", fieldtype::int_, 3, 0, 3);
  struct row {
    const char* label;
    int r, c;
    std::string shown;  // status columns 30 to 49
  } rows[] = {
      {"a real field", 1, 9, "real    Num         "},
      {"a fixed text", 1, 2, "\"Label:             "},
      {"the cell just behind a fixed text shows it", 1, 8, "real    Num         "},
      {"the cell just behind a field shows nothing", 1, 12, std::string(20, ' ')},
      {"the field beats the fixed text", 2, 6, "integer Both        "},
      {"a fixed text around the field", 2, 4, "\"Covered            "},
      {"a string field, the first of two", 3, 2, "string  Words       "},
      {"just behind a text field", 3, 3, std::string(20, ' ')},
      {"nothing at all", 5, 5, std::string(20, ' ')},
  };
  for (const auto& r : rows) {
    mark();
    con.selectwindow(statuswindownumber);
    showfieldinfo(db, con, r.r, r.c);
    EXPECT_EQ(status(30, 20), r.shown) << r.label;
    EXPECT_EQ(status(29, 1), "#") << r.label;
  }
  // Field "Num" starts where the fixed text ends; the cell before it belongs to the text.
  text(4, 0, 3, "abc");
  mark();
  con.selectwindow(statuswindownumber);
  showfieldinfo(db, con, 4, 3);
  EXPECT_EQ(status(30, 4), "\"abc");
}

TEST_F(StatusLine, ItemsEndBeforeTheWindowSizeColumns) {
  const std::string longname(45, 'n');
  struct row {
    int w;
    int shown;  // characters of the name that show
  } rows[] = {{77, 39}, {60, 22}};
  for (const auto& r : rows) {
    formconsole rig;
    rig.size(5, r.w);
    openwindows(rig.con, 5, r.w);
    rig.db.setstatusmode("on");
    rig.field(longname, fieldtype::str, 0, 0, 3);
    rig.con.selectwindow(statuswindownumber);
    rig.con.writefield(0, 0, r.w + 3, std::string(static_cast<std::size_t>(r.w + 3), '#'));
    showfieldinfo(rig.db, rig.con, 0, 1);
    const std::string line = rig.cells(0, 0, r.w + 3, statuswindownumber);
    EXPECT_EQ(line.substr(30, 8), "string  ") << "w = " << r.w;
    EXPECT_EQ(line.substr(38, static_cast<std::size_t>(r.shown)),
              longname.substr(0, static_cast<std::size_t>(r.shown)))
        << "w = " << r.w;
    EXPECT_EQ(line.substr(static_cast<std::size_t>(r.w)), "###") << "w = " << r.w;
  }
}

TEST_F(StatusLine, AnItemStartingAtOrBeyondTheWidthIsNotWritten) {
  open(5, 35);
  field("Name", fieldtype::int_, 0, 0, 3);
  mark();
  con.selectwindow(statuswindownumber);
  showfieldinfo(db, con, 0, 0);
  // The type word is cut to five characters; the name at 38 is not written.
  EXPECT_EQ(statusline(), std::string(30, '#') + "integ" + "###");

  mark();
  writestatus(db, con, 35, 3, "abc");
  writestatus(db, con, 36, 3, "abc");
  EXPECT_EQ(statusline(), std::string(38, '#'));
  writestatus(db, con, 34, 3, "abc");
  EXPECT_EQ(statusline(), std::string(34, '#') + "a###");
  writestatus(db, con, 30, 3, "");
  EXPECT_EQ(statusline(), std::string(30, '#') + "   #a###");
}

TEST(StatusWords, TypeAndModeWords) {
  EXPECT_EQ(typename_(fieldtype::int_), "integer");
  EXPECT_EQ(typename_(fieldtype::real), "real");
  EXPECT_EQ(typename_(fieldtype::str), "string");
  formdb db;
  EXPECT_EQ(insmodeword(db), "overwrite");
  db.recordinsmode();
  EXPECT_EQ(insmodeword(db), "insert");
}

}  // namespace
}  // namespace quintaro
