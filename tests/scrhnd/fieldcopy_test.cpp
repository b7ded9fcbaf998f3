/*
 * Checks copying the active field's text to the clipboard, on a form whose Sum shows FirstNo +
 * SecondNo. A test makes a field active with standon, calls copyactive and then looks at what the
 * memory console recorded: the copied texts, the bells, the cursor. A copy or a refusal leaves its
 * note in the engine's notes; shownotes has to run before it reaches the frame, and keycame lets
 * it go.
 */
#include "scrhnd/fieldcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrhnd/formrig.h"
#include "scrhnd/painting.h"
#include "support/consoleview.h"

namespace quintaro {
namespace {

class FieldCopy : public ::testing::Test, protected testing::formrig {
 protected:
  void SetUp() override {
    openwith(4, 40,
             {{"FirstNo", fieldtype::real, 1, 5, 10},
              {"SecondNo", fieldtype::real, 2, 5, 10},
              {"Sum", fieldtype::real, 1, 20, 12},
              {"Memory", fieldtype::real, 2, 20, 12},
              {"Remark", fieldtype::str, 3, 5, 10}});
    // The trailing blanks are there for the copy to drop. With 1.5 and 2 stored, Sum is painted as
    // 3.5.
    db.recordvalue("FirstNo", "1.5  ");
    db.recordvalue("SecondNo", "2");
    showfields(e);
  }
  std::string frame() const { return testing::rowtext(testing::display(con), 0); }
  std::string bottom() const { return testing::rowtext(testing::display(con), 6); }
};

TEST_F(FieldCopy, CopiesTheShownTextWithoutTrailingBlanks) {
  standon("Sum", 23);
  EXPECT_TRUE(copyactive(e));
  standon("FirstNo", 5);
  EXPECT_TRUE(copyactive(e));
  EXPECT_EQ(mb.copied(), (std::vector<std::string>{"3.5", "1.5"}));
  EXPECT_EQ(mb.bells(), 0);
  EXPECT_EQ(con.getcursor(), (windowpos{1, 5})) << "the cursor stays";
}

TEST_F(FieldCopy, AResultIsShownAfreshBeforeItIsCopied) {
  db.removevalues("SecondNo");
  db.recordvalue("SecondNo", "4");  // no repaint since
  standon("Sum", 20);
  // The screen still holds 3.5 from SetUp; 5.5 is 1.5 + 4, so Sum has to be computed again.
  EXPECT_EQ(shownactive(e), "5.5");
}

TEST_F(FieldCopy, AnEmptyFieldOrARefusedClipboardRingsTheBell) {
  const std::string plain = frame();
  standon("Remark", 5);
  EXPECT_FALSE(copyactive(e));
  EXPECT_EQ(mb.bells(), 1);
  // From here the clipboard refuses, so the copy fails although Sum has a text. The bells add up:
  // one for the empty field, a second for the refusal.
  mb.setclipboard(false);
  standon("Sum", 20);
  EXPECT_FALSE(copyactive(e));
  EXPECT_EQ(mb.bells(), 2);
  EXPECT_TRUE(mb.copied().empty());
  EXPECT_EQ(frame(), plain) << "no note without a copy";
}

TEST_F(FieldCopy, TheNoteSitsOnTheFrameAndCoversNoField) {
  const std::string plain = bottom();
  standon("Sum", 20);
  ASSERT_TRUE(copyactive(e));
  shownotes(e.notes, con);
  EXPECT_NE(bottom().find(copiednote), std::string::npos) << bottom();
  EXPECT_EQ(shownactive(e), "3.5");
  e.notes.keycame();
  shownotes(e.notes, con);
  EXPECT_EQ(bottom(), plain);
}

// Each refused copy says why on the frame, in place of a copy's note.
TEST_F(FieldCopy, ARefusedCopySaysWhy) {
  standon("Remark", 5);
  EXPECT_FALSE(copyactive(e));
  EXPECT_EQ(e.notes.pick(80), " nothing to copy ");
  e.notes.keycame();
  mb.setclipboard(false);
  standon("Sum", 20);
  EXPECT_FALSE(copyactive(e));
  EXPECT_EQ(e.notes.pick(80), " this terminal takes no copy ");
  // The full text takes 29 characters and cannot fit in 12, so the brief form of 9 is picked.
  EXPECT_EQ(e.notes.pick(12), " no copy ");
}

TEST_F(FieldCopy, NothingToCopyWithoutAnActiveField) {
  EXPECT_FALSE(shownactive(e));
  EXPECT_FALSE(copyactive(e));
  EXPECT_EQ(mb.bells(), 1);
}

}  // namespace
}  // namespace quintaro

namespace quintaro {
namespace {

// A result too long for its cells shows fitted, but is copied whole.
TEST_F(FieldCopy, CopiesANumberResultWholeWhereItsCellsShowItFitted) {
  db.removevalues("FirstNo");
  db.recordvalue("FirstNo", "123456789012345");  // Sum: 123456789012347 in 12 cells
  showfields(e);
  // Twelve cells leave room for seven significant digits beside the exponent; the copied text
  // below carries eleven.
  EXPECT_EQ(con.readfield(1, 20, 12), "1.234568E+14");
  standon("Sum", 20);
  EXPECT_TRUE(copyactive(e));
  EXPECT_EQ(mb.copied(), (std::vector<std::string>{"1.2345678901E+14"}));
}

}  // namespace
}  // namespace quintaro
