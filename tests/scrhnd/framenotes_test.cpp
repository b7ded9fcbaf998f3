#include "scrhnd/framenotes.h"

#include <gtest/gtest.h>

#include <string>

#include "scrhnd/formrig.h"
#include "scrhnd/valuestore.h"
#include "support/consoleview.h"

namespace quintaro {
namespace {

// The first kind in the order wins, whatever the order the notes came in;
// the one shown gives way to the next once it goes.
TEST(FrameNotes, TheFirstKindWithANoteIsShown) {
  framenotes n;
  EXPECT_EQ(n.pick(80), "");
  n.put(notekind::copy, " copy ");
  n.put(notekind::history, " 3/120 ", {}, false);
  n.put(notekind::notice, " state not kept ", {}, false);
  EXPECT_EQ(n.pick(80), " state not kept ");
  n.put(notekind::refusal, " not a number ");
  EXPECT_EQ(n.pick(80), " not a number ");
  n.keycame();
  EXPECT_EQ(n.pick(80), " state not kept ") << "a refusal lasts until the next key";
  n.clear(notekind::notice);
  EXPECT_EQ(n.pick(80), " 3/120 ") << "the copy's note went with the key too";
  EXPECT_FALSE(n.has(notekind::copy));
  EXPECT_TRUE(n.has(notekind::history));
}

TEST(FrameNotes, ANarrowWindowShowsTheBriefFormOrNothing) {
  framenotes n;
  n.put(notekind::refusal, " not a whole number from -32767 to 32767 ", " not a whole number ");
  n.put(notekind::copy, " copy ");
  EXPECT_EQ(n.pick(41), " not a whole number from -32767 to 32767 ");
  EXPECT_EQ(n.pick(40), " not a whole number ");
  EXPECT_EQ(n.pick(19), "") << "never a note of a later kind in its place";
  n.put(notekind::refusal, " not a number ");
  EXPECT_EQ(n.pick(5), "") << "no brief form";
}

class FrameNotesShown : public ::testing::Test, protected testing::formrig {
 protected:
  void SetUp() override {
    openwith(3, 30, {{"FirstNo", fieldtype::real, 1, 2, 10}, {"Count", fieldtype::int_, 2, 2, 10}});
  }
  std::string bottom() const { return testing::rowtext(testing::display(con), 5); }
};

// Each refusal that rings says why; the note sits at the left end of the
// bottom frame line, beside the mode mark and never over it.
TEST_F(FrameNotesShown, ARefusedTextSaysWhyBesideTheMark) {
  const std::string plain = bottom();
  standon("FirstNo", 2);
  db.recordvalue("FirstNo", "1x");
  EXPECT_TRUE(badvalue(e));
  con.showmark(" Ins ");
  shownotes(e.notes, con);
  EXPECT_EQ(bottom().substr(0, 16), "\xc0\xc4 not a number ") << bottom();
  EXPECT_EQ(bottom().substr(26, 7), " Ins \xc4\xd9");
  standon("Count", 2);
  db.recordvalue("Count", "40000");
  EXPECT_TRUE(badvalue(e));
  shownotes(e.notes, con);
  EXPECT_NE(bottom().find(" not a whole number "), std::string::npos) << "the brief form fits";
  EXPECT_NE(bottom().find(" Ins "), std::string::npos) << bottom();
  EXPECT_EQ(mb.bells(), 2) << "the bell still rings";
  e.notes.keycame();
  shownotes(e.notes, con);
  con.showmark("");
  EXPECT_EQ(bottom(), plain);
}

}  // namespace
}  // namespace quintaro
