#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "calc/calcvalue.h"
#include "console/printers.h"
#include "formdb/formfile.h"
#include "keyboard/keyprinter.h"
#include "scrhnd/formrig.h"
#include "scrhnd/painting.h"
#include "shell/runform.h"
#include "support/consoleview.h"

// Whole sessions of the calculator through the memory console: the shipped
// form, the main loop, and PC key bytes as the keyboard gives them.
namespace quintaro {
namespace {

using testing::formrig;

const std::string tab = "\t";
const std::string enter = "\r";
const std::string home("\0\x47", 2);
const std::string down("\0\x50", 2);
const std::string f10("\0\x44", 2);

const char* const resultfields[] = {"Mult", "Sum",  "Dif", "Quo",  "QuR",  "XtoY", "YtoX", "YrtX",
                                    "Pi",   "EtoX", "LnX", "LogX", "SinX", "CosX", "TanX", "AcTX"};

class Session : public ::testing::Test, protected formrig {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(
        formfileloader(std::string(QUINTARO_SOURCE_DIR) + "/forms/QUINTARO.FMT", db, failure))
        << failure;
    ASSERT_TRUE(openformwindow(e, "off"));
  }
  // Each key arrives after the screen it answers was shown, as a user types.
  void keys(std::initializer_list<std::string> script) {
    for (const std::string& k : script) mb.type(k);
  }
  // What the display shows in a field's cells, trailing blanks cut.
  std::string shown(std::string_view name) const {
    const auto f = db.fieldof(name);
    if (!f) return "<no field>";
    const auto a = testing::innerarea(con, formwindownumber);
    std::string s = testing::rowtext(mb.shown(), a->top + f->row)
                        .substr(static_cast<std::size_t>(a->left + f->col),
                                static_cast<std::size_t>(f->length));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  void run() {
    const auto end = runform(e, "off");
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, keyevent::of(keykind::esc));
  }
  void expectresults(const char* when) {
    const struct {
      const char* name;
      const char* text;
    } expected[] = {
        {"FirstNo", "6"},  {"SecondNo", "4"},        {"Mult", "24"},           {"Sum", "10"},
        {"Dif", "2"},      {"Quo", "1.5"},           {"QuR", "0.66666666667"}, {"XtoY", "1296"},
        {"YtoX", "4096"},  {"YrtX", "1.5650845801"}, {"Pi", "3.1415926536"},   {"Memory", "0"},
        {"date", "12/25"}, {"time", "14:30"},
    };
    for (const auto& x : expected) EXPECT_EQ(shown(x.name), x.text) << when << ": " << x.name;
    // Every result field shows what the calculator gives for it.
    for (const char* name : resultfields) {
      const auto text = calcvalue(db, readclock(con), name);
      ASSERT_TRUE(text) << name;
      EXPECT_EQ(shown(name), *text) << when << ": " << name;
      EXPECT_NE(*text, "0") << name << " with X = 6 and Y = 4";
    }
  }
};

TEST_F(Session, TypedOperandsShowEveryResult) {
  keys({"6", tab, "4"});
  run();
  expectresults("typed key by key");
  EXPECT_EQ(db.activefield(), "SecondNo");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 55}));
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(Session, KeysTypedAheadOfTheFirstPaintGiveTheSameScreen) {
  mb.typeahead("6\t4");
  run();
  expectresults("typed ahead");
}

TEST_F(Session, StoreAProductAndRecallItIntoAnOperand) {
  // Home, Down, Down, Down: FirstNo, Memory, Sum, Mult in the first column.
  keys({"6", tab, "4", home, down, down, down, enter, home, tab, enter});
  run();
  EXPECT_EQ(value("Memory"), "24");
  EXPECT_EQ(value("SecondNo"), "24");
  EXPECT_EQ(shown("Memory"), "24");
  EXPECT_EQ(shown("SecondNo"), "24");
  EXPECT_EQ(shown("Mult"), "144");
  EXPECT_EQ(shown("Sum"), "30");
  EXPECT_EQ(db.activefield(), "SecondNo");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 54})) << "Enter leaves the cursor where it was";
}

TEST_F(Session, F10IsRefusedWhileTheOperandIsInvalid) {
  keys({"6", "x", f10, "\b", f10});
  const auto end = runform(e, "off");
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, keyevent::fkey(10));
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_EQ(value("FirstNo"), "6");
  EXPECT_EQ(shown("FirstNo"), "6");
  EXPECT_EQ(shown("Mult"), "0") << "no Y";
}

// The status line through the main loop, on a small form of its own.
TEST(StatusSession, TheStatusLineFollowsTheCursor) {
  formrig rig;
  rig.size(6, 40);
  rig.field("Name", fieldtype::str, 1, 10, 8);
  rig.field("Age", fieldtype::int_, 3, 10, 3);
  rig.text(1, 0, 5, "Name:");
  ASSERT_TRUE(openformwindow(rig.e, "on"));
  rig.mb.type("ab");
  rig.mb.type(std::string("\0\x52", 2));  // Ins
  rig.mb.type("\t");
  const auto end = runform(rig.e, "on");
  ASSERT_TRUE(end);
  const std::string line = testing::rowtext(rig.mb.shown(), 0);
  // The name at column 38 ends before column 40, the form's width.
  EXPECT_EQ(line.substr(0, 43), "ROW:3     COL:10    insert    integer Ag   ");
  EXPECT_EQ(testing::rowtext(rig.mb.shown(), 3).substr(1, 8), "Name:   ") << "the form below it";
  EXPECT_EQ(testing::rowtext(rig.mb.shown(), 3).substr(11, 8), "ab      ");
}

}  // namespace
}  // namespace quintaro
