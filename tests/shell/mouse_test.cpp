/*
 * Feeds clicks and keys through the memory backend and checks which field becomes active, where
 * the cursor lands and whether the bell rings. Some tests run the whole form loop with screen
 * positions; others call handleclick directly with form cells, after placing the active field and
 * cursor themselves.
 */
#include "scrhnd/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/printers.h"
#include "scrhnd/painting.h"
#include "shell/runform.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using script = std::vector<inputitem>;

script click(int screenrow, int screencol) {
  return {inputitem::ofclick({screenrow, screencol})};
}
script keys(std::string_view bytes) {
  script s;
  // char may be signed, so the byte is converted before it becomes a key code.
  for (const char c : bytes) s.push_back(inputitem::ofkey(static_cast<std::uint8_t>(c)));
  return s;
}
script operator+(script a, const script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Window 81 at the top left with a frame: form cell (r, c) is screen (r + 1, c + 1).
class MouseTest : public ::testing::Test {
 protected:
  MouseTest() {
    db.add({rec::windowsize{5, 40}});
    db.add({rec::field{"FirstNo", fieldtype::real, 1, 2, 10}});
    db.add({rec::field{"Count", fieldtype::int_, 3, 2, 5}});
    db.add({rec::field{"Mult", fieldtype::real, 3, 20, 10}});
    EXPECT_TRUE(openformwindow(e, "off"));
  }
  formdb db;
  memorybackend mb;
  console con{mb};
  engine e{db, con};
};

// Screen (4, 25) is form cell (3, 24), inside Mult's columns 20 to 29. The cursor stays on that
// cell and does not jump to the field's start.
TEST_F(MouseTest, AClickOnAFieldMakesItActiveWithTheCursorOnTheCell) {
  mb.type(click(4, 25));
  mb.type("\x1b");
  ASSERT_TRUE(runform(e, "off"));
  EXPECT_EQ(db.activefield(), "Mult");
  EXPECT_EQ(con.getcursor(), (windowpos{3, 24}));
}

// "abc" is no real number, but the field is not being left, so nothing is checked.
TEST_F(MouseTest, AClickInsideTheActiveFieldMovesTheCursorEvenWhenItsTextIsInvalid) {
  db.add({rec::value{"FirstNo", "abc"}});
  db.add({rec::actfield{"FirstNo"}});
  con.setcursor(1, 2);
  EXPECT_TRUE(handleclick(e, {1, 8}));
  EXPECT_EQ(con.getcursor(), (windowpos{1, 8}));
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(MouseTest, AnInvalidTextRefusesAClickOnAnotherFieldWithTheBell) {
  db.add({rec::value{"Count", "x"}});
  db.add({rec::actfield{"Count"}});
  con.setcursor(3, 3);
  EXPECT_FALSE(handleclick(e, {1, 4}));
  EXPECT_EQ(db.activefield(), "Count");
  EXPECT_EQ(con.getcursor(), (windowpos{3, 3}));
  EXPECT_EQ(mb.bells(), 1);
}

TEST_F(MouseTest, AClickOutsideEveryFieldDoesNothing) {
  // These hit form column 1, just left of FirstNo, column 12, just past its end at 11, then the
  // frame's corner and a spot outside the window.
  mb.type(click(2, 2) + click(2, 13) + click(0, 0) + click(24, 79));
  mb.type("\x1b");
  ASSERT_TRUE(runform(e, "off"));
  EXPECT_EQ(db.activefield(), "FirstNo");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 2}));
}

// The click lies ahead of the "7" in the queue; reading a key drops it.
TEST_F(MouseTest, AReaderOfKeysSkipsClicks) {
  mb.typeahead(click(2, 5) + keys("7"));
  EXPECT_TRUE(con.keywaiting());
  EXPECT_TRUE(con.clickwaiting());
  EXPECT_EQ(con.getkeybyte(), '7');
  EXPECT_FALSE(con.keywaiting());
}

}  // namespace
}  // namespace quintaro
