/*
 * Sends single events through handlekey and whole texts through pastetext on small forms in the
 * memory console. Tests store values, place the active field and cursor with standon, send the
 * input, then read back the record, the painted cells, the cursor and the bell count. The return
 * value tells whether the input was taken; a false result comes with a bell when an invalid value
 * or a missing result blocks it, and silently when there is just nothing to do. Records, insert
 * mode and bell count live in the rig and last for a whole test, so table-driven tests reset what
 * the previous row changed.
 */
#include "scrhnd/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "calc/calcfields.h"
#include "calc/formulas.h"
#include "console/printers.h"
#include "formdb/records.h"
#include "keyboard/keyprinter.h"
#include "scrhnd/formrig.h"
#include "scrhnd/painting.h"

namespace quintaro {
namespace {

using testing::formrig;

// For events that are fully described by their kind; function keys carry a number and are built
// with keyevent::fkey instead.
constexpr keyevent key(keykind k) {
  return keyevent::of(k);
}
// The cast goes through an unsigned byte, so a char above 127 would not arrive as a negative code.
constexpr keyevent ch(char c) {
  return keyevent::character(static_cast<std::uint8_t>(c));
}

// Three fields on one row around a field of length 10 at column 10, a field
// of length 5 and an int field of length 3 on the rows below.
class Dispatch : public ::testing::Test, protected formrig {
 protected:
  // The storage order is also the reading order here: West, Ten, East, Five, Three. Tab and End go
  // by storage order, so inserting a field in the middle changes the targets expected further
  // down.
  void SetUp() override {
    openwith(10, 60,
             {{"West", fieldtype::str, 2, 0, 5},
              {"Ten", fieldtype::str, 2, 10, 10},
              {"East", fieldtype::str, 2, 30, 5},
              {"Five", fieldtype::str, 4, 10, 5},
              {"Three", fieldtype::int_, 6, 10, 3}});
  }
};

// Ten covers columns 10 to 19 and a Ctrl move jumps five cells. From 13 it lands on 18 and stays
// inside; from 14 it would land on 19, the last cell, so it leaves the field for East. To the
// left, 16 gives 11, while 15 would give the first cell, 10, and goes to West instead.
TEST_F(Dispatch, CursorMovesInsideAndOutOfAField) {
  struct row {
    const char* label;
    keykind k;
    int from;
    std::string field;  // active afterwards
    int to;
  } rows[] = {
      {"Right inside", keykind::right, 18, "Ten", 19},
      {"Right from the last cell", keykind::right, 19, "East", 30},
      {"Ctrl-Right from the first cell", keykind::ctrlright, 10, "Ten", 15},
      {"Ctrl-Right from 13", keykind::ctrlright, 13, "Ten", 18},
      {"Ctrl-Right never lands on the last cell", keykind::ctrlright, 14, "East", 30},
      {"Ctrl-Left from 16", keykind::ctrlleft, 16, "Ten", 11},
      {"Ctrl-Left never lands on the first cell", keykind::ctrlleft, 15, "West", 0},
      {"Left inside", keykind::left, 11, "Ten", 10},
      {"Left from the first cell", keykind::left, 10, "West", 0},
  };
  for (const auto& r : rows) {
    // Sets both the active field and the cursor again, because the row before may have ended in
    // East or West.
    standon("Ten", r.from);
    EXPECT_TRUE(handlekey(e, key(r.k))) << r.label;
    EXPECT_EQ(activename(), r.field) << r.label;
    EXPECT_EQ(con.getcursor(), (windowpos{2, r.to})) << r.label;
  }
}

// With five cells, columns 10 to 14, a jump of five is outside from wherever it starts: 10 + 5 is
// 15 and 14 - 5 is 9. East is the only field starting to the right of column 10 and West the only
// one to the left, so both are found although they are on another row.
TEST_F(Dispatch, CtrlMovesInAShortFieldAlwaysLeaveIt) {
  for (int col = 10; col < 15; ++col) {
    standon("Five", col);
    EXPECT_TRUE(handlekey(e, key(keykind::ctrlright))) << "column " << col;
    EXPECT_EQ(activename(), "East") << "Ctrl-Right from column " << col;
    standon("Five", col);
    EXPECT_TRUE(handlekey(e, key(keykind::ctrlleft))) << "column " << col;
    EXPECT_EQ(activename(), "West") << "Ctrl-Left from column " << col;
  }
}

// West has the smallest column and no field above its row, and Three is on the lowest row, so
// these moves find no target. The event is then reported as not taken, and cursor and active field
// stay as they were.
TEST_F(Dispatch, MovesAtTheFormEdgeHaveNoResult) {
  standon("West", 0);
  EXPECT_FALSE(handlekey(e, key(keykind::left)));
  EXPECT_FALSE(handlekey(e, key(keykind::ctrlleft)));
  EXPECT_FALSE(handlekey(e, key(keykind::up)));
  EXPECT_EQ(activename(), "West");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 0}));
  standon("Three", 12);
  EXPECT_FALSE(handlekey(e, key(keykind::down)));
  EXPECT_EQ(con.getcursor(), (windowpos{6, 12}));
  EXPECT_EQ(mb.bells(), 0) << "no field there is not a refusal";
}

// Covers both modes, a position behind the text and a full field. Typing 7 at position 4 of "12"
// first pads with two blanks, giving "12  7" and cursor column 15. Inserting X before "ABCDE"
// would give six characters, so the E is cut off.
TEST_F(Dispatch, TypingStoresShowsAndMovesOn) {
  struct row {
    const char* label;
    bool insert;
    std::string name;
    const char* old;  // nullptr: no value record
    int pos;
    char c;
    std::string stored;
    int cursorcol;
  } rows[] = {
      {"overwrite past the end fills blanks", false, "Ten", "12", 4, '7', "12  7", 15},
      {"insert into a full field loses its last character", true, "Five", "ABCDE", 0, 'X', "XABCD",
       11},
      {"overwrite inside", false, "Five", "ABCDE", 2, 'x', "ABxDE", 13},
      {"insert inside", true, "Ten", "abc", 1, 'x', "axbc", 12},
      {"into an empty field", false, "Ten", nullptr, 0, '6', "6", 11},
  };
  for (const auto& r : rows) {
    // Ten appears in several rows. Without the removal, the row with a null old text would start
    // from the value typed earlier instead of from no record.
    db.removevalues(r.name);
    if (r.old) db.recordvalue(r.name, r.old);
    // The mode is kept in the form database and carries over from row to row, so it is switched
    // only when it differs from what this row needs.
    if (db.insmode() != r.insert) toggleinsmode(db);
    const auto f = *db.fieldof(r.name);
    standon(r.name, f.col + r.pos);
    EXPECT_TRUE(handlekey(e, ch(r.c))) << r.label;
    EXPECT_EQ(value(r.name), r.stored) << r.label;
    std::string shown = r.stored;
    // The whole run of the field is compared, with blanks behind the text. This also catches
    // leftovers: the first row leaves a 7 in the fifth cell of Ten, which must be blank once
    // "axbc" is shown.
    shown.resize(static_cast<std::size_t>(f.length), ' ');
    EXPECT_EQ(cells(f.row, f.col, f.length), shown) << r.label;
    EXPECT_EQ(con.getcursor(), (windowpos{f.row, r.cursorcol})) << r.label;
    EXPECT_EQ(activename(), r.name) << r.label;
  }
}

// The character is stored before the move. Position 9 of an empty field needs nine blanks in
// front, and the cursor then goes to the start of East, not to column 20.
TEST_F(Dispatch, TypingOnTheLastCellMovesToTheFieldOnTheRight) {
  standon("Ten", 19);
  ASSERT_TRUE(handlekey(e, ch('9')));
  EXPECT_EQ(value("Ten"), std::string(9, ' ') + "9");
  EXPECT_EQ(activename(), "East");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 30}));
}

// Unlike typing, a paste never moves on to the next field. At position 7 only three of "12345" fit
// into the ten cells, and the cursor stops on the last cell, column 19. In insert mode the old
// text is pushed out at the end: "abcdefghij" with "123" at position 8 becomes "abcdefgh12".
TEST_F(Dispatch, APasteIsTypedIntoTheActiveFieldUpToItsLastCell) {
  struct row {
    const char* label;
    bool insert;
    const char* old;  // nullptr: no value record
    int pos;          // in "Ten", 10 cells
    std::string text;
    std::string stored;
    int cursorcol;
  } rows[] = {
      {"into an empty field", false, nullptr, 0, "3.14", "3.14", 14},
      {"overwrite inside", false, "abcdefghij", 2, "XY", "abXYefghij", 14},
      {"insert pushes the rest on", true, "abcdef", 1, "XY", "aXYbcdef", 13},
      {"cut at the field's end, overwrite", false, nullptr, 7, "12345", "       123", 19},
      {"cut at the field's end, insert", true, "abcdefghij", 8, "123", "abcdefgh12", 19},
      {"an empty paste", false, "abc", 1, "", "abc", 11},
  };
  for (const auto& r : rows) {
    db.removevalues("Ten");
    if (r.old) db.recordvalue("Ten", r.old);
    // Recording a value does not paint it, so the old text is put on the screen by hand. The cells
    // compared below include characters that the paste itself leaves alone.
    con.writefield(2, 10, 10, r.old ? r.old : "");
    if (db.insmode() != r.insert) toggleinsmode(db);
    standon("Ten", 10 + r.pos);
    EXPECT_TRUE(pastetext(e, r.text)) << r.label;
    EXPECT_EQ(value("Ten"), r.stored) << r.label;
    std::string shown = r.stored;
    shown.resize(10, ' ');
    EXPECT_EQ(cells(2, 10, 10), shown) << r.label;
    EXPECT_EQ(activename(), "Ten") << r.label;
    EXPECT_EQ(con.getcursor(), (windowpos{2, r.cursorcol})) << r.label;
  }
  EXPECT_EQ(mb.bells(), 0);
}

// From column 11 there is room for two more characters, so "x" becomes "x12", which is no integer.
// The cursor's field stays active and the bell stays silent.
TEST_F(Dispatch, APasteIntoAnInvalidFieldStaysInIt) {
  db.recordvalue("Three", "x");
  standon("Three", 11);
  EXPECT_TRUE(pastetext(e, "12345"));
  EXPECT_EQ(value("Three"), "x12");
  EXPECT_EQ(activename(), "Three");
  EXPECT_EQ(mb.bells(), 0) << "a paste leaves nothing, so nothing is checked";
}

// The a goes into the last cell, which makes the event both an edit and a move to the right. The
// edit is kept and painted, but "12a" is no integer, so the move is refused and handlekey returns
// false although the value has changed.
TEST_F(Dispatch, AnInvalidTextIsKeptButTheFieldCannotBeLeft) {
  db.recordvalue("Three", "12");
  standon("Three", 12);
  // Puts keys in the queue so that the keywaiting check below has something to see dropped.
  mb.typeahead("zz");
  EXPECT_FALSE(handlekey(e, ch('a')));
  EXPECT_EQ(value("Three"), "12a");
  EXPECT_EQ(cells(6, 10, 3), "12a");
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_FALSE(con.keywaiting()) << "the refusal drops the typed-ahead keys";
  EXPECT_EQ(activename(), "Three");
  EXPECT_EQ(con.getcursor(), (windowpos{6, 12}));

  // Every key that leaves the field is refused with its own bell.
  const keyevent leaving[] = {key(keykind::right), key(keykind::ctrlright), key(keykind::tab),
                              key(keykind::btab),  key(keykind::cr),        key(keykind::up),
                              key(keykind::down),  key(keykind::home),      key(keykind::end),
                              keyevent::fkey(10)};
  // Starts at one for the refusal of the typed character above.
  int bells = 1;
  for (const keyevent k : leaving) {
    EXPECT_FALSE(handlekey(e, k)) << "kind " << static_cast<int>(k.kind);
    // The expected count goes up inside the check; gtest evaluates the argument once, so it grows
    // by one per key.
    EXPECT_EQ(mb.bells(), ++bells) << "kind " << static_cast<int>(k.kind);
    EXPECT_EQ(activename(), "Three") << "kind " << static_cast<int>(k.kind);
  }
  // Moving inside the field is never checked; Esc is always accepted.
  EXPECT_TRUE(handlekey(e, key(keykind::left)));
  EXPECT_EQ(con.getcursor(), (windowpos{6, 11}));
  EXPECT_TRUE(handlekey(e, key(keykind::esc)));
  EXPECT_EQ(mb.bells(), bells);
}

// The text closes up to the left while the cursor stays. At or beyond the end of "abc" there is
// nothing to delete, yet the event still counts as taken.
TEST_F(Dispatch, DeleteAtTheCursor) {
  struct row {
    const char* label;
    int pos;
    std::string stored;
  } rows[] = {
      {"first character", 0, "bc"},
      {"last character", 2, "ab"},
      {"at the end: unchanged", 3, "abc"},
      {"beyond the end: unchanged", 7, "abc"},
  };
  for (const auto& r : rows) {
    db.removevalues("Ten");
    db.recordvalue("Ten", "abc");
    standon("Ten", 10 + r.pos);
    EXPECT_TRUE(handlekey(e, key(keykind::del))) << r.label;
    EXPECT_EQ(value("Ten"), r.stored) << r.label;
    EXPECT_EQ(cells(2, 10, 10), r.stored + std::string(10 - r.stored.size(), ' ')) << r.label;
    EXPECT_EQ(con.getcursor(), (windowpos{2, 10 + r.pos})) << r.label;
  }
}

// Removing the only character leaves no value record at all, not a record with an empty text. An
// int field without a value passes the check, so Tab may leave it.
TEST_F(Dispatch, DeletingTheLastCharacterEmptiesTheField) {
  db.recordvalue("Three", "a");
  standon("Three", 10);
  ASSERT_TRUE(handlekey(e, key(keykind::del)));
  EXPECT_FALSE(db.textof("Three"));
  EXPECT_EQ(cells(6, 10, 3), "   ");
  EXPECT_TRUE(handlekey(e, key(keykind::tab))) << "an empty field can be left";
}

// From column 12, position 2, the character at position 1 is deleted: "abc" becomes "ac" and the
// cursor steps back to column 11.
TEST_F(Dispatch, BackspaceDeletesLeftOfTheCursor) {
  db.recordvalue("Ten", "abc");
  standon("Ten", 12);
  ASSERT_TRUE(handlekey(e, key(keykind::bdel)));
  EXPECT_EQ(value("Ten"), "ac");
  EXPECT_EQ(cells(2, 10, 3), "ac ");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 11}));

  // On the first cell nothing is deleted and the cursor goes to the field on the left.
  standon("Ten", 10);
  ASSERT_TRUE(handlekey(e, key(keykind::bdel)));
  EXPECT_EQ(value("Ten"), "ac");
  EXPECT_EQ(activename(), "West");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 0}));

  // With nothing on the left the event has no result.
  db.recordvalue("West", "xy");
  // West is still active with the cursor on its first cell after the move above, and no field
  // starts further left.
  EXPECT_FALSE(handlekey(e, key(keykind::bdel)));
  EXPECT_EQ(value("West"), "xy");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 0}));
}

// On the first cell a backspace is a move to the left, so it is subject to the same check as the
// arrow keys. The text "x" is no integer, which keeps the cursor in the field.
TEST_F(Dispatch, BackspaceOnTheFirstCellOfAnInvalidFieldIsRefused) {
  db.recordvalue("Three", "x");
  standon("Three", 10);
  EXPECT_FALSE(handlekey(e, key(keykind::bdel)));
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_EQ(activename(), "Three");
  EXPECT_EQ(value("Three"), "x");
}

// Whether a field is output-only depends on its name, so the names here matter: Mult, Memory and
// Pi take no typing, FirstNo does. Memory is also the place where Enter stores results and from
// which it fetches them.
class OutputOnly : public ::testing::Test, protected formrig {
 protected:
  void SetUp() override {
    openwith(6, 60,
             {{"FirstNo", fieldtype::real, 1, 0, 12},
              {"Mult", fieldtype::real, 1, 20, 12},
              {"Memory", fieldtype::real, 1, 40, 12},
              {"Pi", fieldtype::real, 3, 20, 12}});
  }
};

TEST(NoInput, TheCalculatorsFieldsAreOutputOnly) {
  for (const char* name : {"Mult", "Sum", "Dif", "Quo", "QuR", "XtoY", "YtoX", "YrtX", "Pi", "EtoX",
                           "LnX", "LogX", "SinX", "CosX", "TanX", "AcTX", "Memory", "date", "time"})
    EXPECT_TRUE(noinput(name)) << name;
  // The match is on the exact name, including case and blanks: "time" is output-only, but "Time"
  // and "Memory " are not.
  for (const char* name : {"FirstNo", "SecondNo", "mult", "Time", "Memory ", "", "Remark"})
    EXPECT_FALSE(noinput(name)) << "'" << name << "'";
}

TEST_F(OutputOnly, TypingAndDeletingAreIgnored) {
  for (const char* name : {"Mult", "Memory"}) {
    // One cell into the field, so that the backspace below counts as an edit. On the first cell it
    // would be a move to the left.
    standon(name, db.fieldof(name)->col + 1);
    for (const keyevent k : {ch('7'), key(keykind::del), key(keykind::bdel)}) {
      EXPECT_FALSE(handlekey(e, k)) << name << " kind " << static_cast<int>(k.kind);
      EXPECT_FALSE(db.textof(name)) << name;
      EXPECT_EQ(cells(1, db.fieldof(name)->col, 12), std::string(12, ' ')) << name;
      EXPECT_EQ(con.getcursor(), (windowpos{1, db.fieldof(name)->col + 1})) << name;
    }
  }
}

// Memory already holds a value, which shows that the refused text is not diverted there either.
TEST_F(OutputOnly, APasteChangesNothing) {
  db.recordvalue("Memory", "5");
  standon("Mult", 22);
  EXPECT_FALSE(pastetext(e, "42"));
  EXPECT_FALSE(db.textof("Mult"));
  EXPECT_EQ(value("Memory"), "5");
  EXPECT_EQ(activename(), "Mult");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 22}));
}

// The cells of an output-only field are not walked to the right: from column 24, well inside Mult,
// the cursor goes straight to the start of Memory at column 40. To the left it still moves by one
// cell.
TEST_F(OutputOnly, LeftMovesInsideRightJumpsToTheNextField) {
  standon("Mult", 25);
  ASSERT_TRUE(handlekey(e, key(keykind::left)));
  EXPECT_EQ(con.getcursor(), (windowpos{1, 24}));
  EXPECT_EQ(activename(), "Mult");
  ASSERT_TRUE(handlekey(e, key(keykind::right)));
  EXPECT_EQ(activename(), "Memory");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 40}));
}

// On Pi the action writes the constant into Memory; on the input field FirstNo it copies Memory
// into the field. In both cases the cursor stays on its cell instead of going to the start of the
// field.
TEST_F(OutputOnly, EnterRunsTheFieldActionAndKeepsTheCursor) {
  standon("Pi", 23);
  ASSERT_TRUE(handlekey(e, key(keykind::cr)));
  EXPECT_EQ(value("Memory"), "3.1415926536");
  EXPECT_EQ(activename(), "Pi");
  EXPECT_EQ(con.getcursor(), (windowpos{3, 23}));

  // Relies on the Memory value stored by the first half of the test.
  standon("FirstNo", 3);
  ASSERT_TRUE(handlekey(e, key(keykind::cr)));
  EXPECT_EQ(value("FirstNo"), "3.1415926536");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 3}));
}

// Memory is output-only but has no action of its own, so Enter goes on to the next field stored
// behind the cursor, Pi on row 3, and stores nothing.
TEST_F(OutputOnly, EnterWithoutAnActionMovesAsTab) {
  standon("Memory", 44);
  ASSERT_TRUE(handlekey(e, key(keykind::cr)));
  EXPECT_EQ(activename(), "Pi");
  EXPECT_EQ(con.getcursor(), (windowpos{3, 20}));
  EXPECT_FALSE(db.textof("Memory"));
}

TEST_F(Dispatch, EnterOnAnInputFieldWithoutActionMovesAsTab) {
  standon("Ten", 13);
  ASSERT_TRUE(handlekey(e, key(keykind::cr)));
  EXPECT_EQ(activename(), "East");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 30}));
}

// All of these moves land on the first cell of the target, whatever column they started from. Down
// from Ten meets Five two rows below before Three four rows below.
TEST_F(Dispatch, FieldWalks) {
  struct row {
    const char* label;
    keyevent k;
    std::string from;
    int fromcol;
    std::string to;
    int tocol;
  } rows[] = {
      {"Tab", key(keykind::tab), "Ten", 13, "East", 30},
      {"Shift-Tab", key(keykind::btab), "Ten", 10, "West", 0},
      {"Down to the nearest field below", key(keykind::down), "Ten", 12, "Five", 10},
      {"Up to the nearest field above", key(keykind::up), "Three", 11, "Five", 10},
      {"Home", key(keykind::home), "Three", 12, "West", 0},
      {"End to the last stored field", key(keykind::end), "West", 2, "Three", 10},
  };
  for (const auto& r : rows) {
    standon(r.from, r.fromcol);
    EXPECT_TRUE(handlekey(e, r.k)) << r.label;
    EXPECT_EQ(activename(), r.to) << r.label;
    EXPECT_EQ(con.getcursor(), (windowpos{db.fieldof(r.to)->row, r.tocol})) << r.label;
  }
  EXPECT_EQ(mb.bells(), 0);
}

// The value is checked before a target is looked for. With a valid value the same key would be
// silent, as at the edge of the form; here "1x" rings the bell although no field lies above row 0.
TEST_F(Dispatch, UpWithAnInvalidValueBeepsEvenWithNothingAbove) {
  field("Top", fieldtype::int_, 0, 40, 3);
  db.recordvalue("Top", "1x");
  standon("Top", 41);
  EXPECT_FALSE(handlekey(e, key(keykind::up)));
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_EQ(con.getcursor(), (windowpos{0, 41}));
}

// F10 is checked like a key that leaves the field, but does not move: the active field is the same
// whether it is accepted or refused. Blanks around a number do not make it invalid.
TEST_F(Dispatch, F10IsAcceptedOnlyWithAValidField) {
  struct row {
    const char* label;
    const char* text;  // nullptr: empty
    bool accepted;
  } rows[] = {
      {"empty", nullptr, true},
      {"valid", " -12 ", true},
      {"invalid", "12a", false},
  };
  for (const auto& r : rows) {
    db.removevalues("Three");
    if (r.text) db.recordvalue("Three", r.text);
    standon("Three", 10);
    // The bell count runs on through the whole test, so each row compares the difference.
    const int bells = mb.bells();
    EXPECT_EQ(handlekey(e, keyevent::fkey(10)), r.accepted) << r.label;
    EXPECT_EQ(mb.bells() - bells, r.accepted ? 0 : 1) << r.label;
    EXPECT_EQ(activename(), "Three") << r.label;
  }
}

// Function keys other than F10, and the paging and Ctrl keys listed, have no rule in the
// dispatcher. They must be reported as not taken without touching value, cursor, mode or bell; a
// key that gets a rule has to leave this list.
TEST_F(Dispatch, EventsWithoutARuleChangeNothing) {
  const keyevent idle[] = {
      keyevent::fkey(1),       keyevent::fkey(9),      keyevent::fkey(11),
      keyevent::fkey(30),      key(keykind::break_),   key(keykind::ctrlbdel),
      key(keykind::pgup),      key(keykind::pgdn),     key(keykind::ctrlhome),
      key(keykind::ctrlend),   key(keykind::ctrlpgup), key(keykind::ctrlpgdn),
      key(keykind::otherspec),
  };
  db.recordvalue("Ten", "abc");
  standon("Ten", 12);
  for (const keyevent k : idle) {
    // The braces turn the payload into an int, so the message shows it as a number.
    EXPECT_FALSE(handlekey(e, k)) << "kind " << static_cast<int>(k.kind) << " " << int{k.payload};
    EXPECT_EQ(activename(), "Ten");
    EXPECT_EQ(con.getcursor(), (windowpos{2, 12}));
    EXPECT_EQ(value("Ten"), "abc");
  }
  EXPECT_FALSE(db.insmode());
  EXPECT_EQ(mb.bells(), 0);
}

// The mode counts from the next character on. With it on, x goes before "abc" and the cursor moves
// to position 1; with it off, y replaces the a there and gives "xybc".
TEST_F(Dispatch, InsSwitchesTheModeForTheNextCharacter) {
  db.recordvalue("Ten", "abc");
  standon("Ten", 10);
  ASSERT_TRUE(handlekey(e, key(keykind::ins)));
  EXPECT_TRUE(db.insmode());
  // Insert mode is the presence of a record, and switching it on must add exactly one.
  EXPECT_EQ(testing::records<rec::insmode>(db).size(), 1u);
  ASSERT_TRUE(handlekey(e, ch('x')));
  EXPECT_EQ(value("Ten"), "xabc");
  ASSERT_TRUE(handlekey(e, key(keykind::ins)));
  EXPECT_FALSE(db.insmode());
  ASSERT_TRUE(handlekey(e, ch('y')));
  EXPECT_EQ(value("Ten"), "xybc");
  EXPECT_EQ(con.getcursor(), (windowpos{2, 12})) << "nothing shown moves the cursor";
}

// Two records still mean one mode that is on. Switching off has to remove both, since a single one
// left behind would keep insert mode on; switching on again then adds just one.
TEST(ToggleInsMode, SwitchesEvenWithSeveralRecordsFromTheFile) {
  formdb db;
  db.recordinsmode();
  db.recordinsmode();
  toggleinsmode(db);
  EXPECT_FALSE(db.insmode());
  toggleinsmode(db);
  EXPECT_EQ(testing::records<rec::insmode>(db).size(), 1u);
}

// Uses a rig of its own, because window 85 for the status line has to be open besides the form.
// The fixture's form plays no part here.
TEST_F(Dispatch, InsShowsTheModeOnTheStatusLine) {
  formrig rig;
  rig.size(5, 40);
  rig.field("A", fieldtype::str, 0, 0, 5);
  rig.con.openwindow(85, 0x70, 0, 0, 0, 1, 43);
  rig.openform(5, 40);
  rig.con.setcursor(0, 2);
  rig.db.setstatusmode("on");
  ASSERT_TRUE(handlekey(rig.e, key(keykind::ins)));
  // The word is padded to nine characters, the length of "overwrite", so that the shorter one
  // leaves no letters of the longer one behind.
  EXPECT_EQ(rig.cells(0, 20, 9, 85), "insert   ");
  ASSERT_TRUE(handlekey(rig.e, key(keykind::ins)));
  EXPECT_EQ(rig.cells(0, 20, 9, 85), "overwrite");
  // Writing to the status line goes through another window; afterwards the form's window must be
  // current again with its cursor unmoved.
  EXPECT_EQ(rig.con.currentwindow(), 81);
  EXPECT_EQ(rig.con.getcursor(), (windowpos{0, 2}));
}

// A formula field beside its operand: output-only, painted from its result,
// and stored into the memory by Enter like a calculator result.
class FormulaField : public ::testing::Test, protected formrig {
 protected:
  void SetUp() override {
    openwith(6, 60,
             {{"Price", fieldtype::real, 1, 0, 12},
              {"Total", fieldtype::real, 1, 20, 12},
              {"Memory", fieldtype::real, 1, 40, 12}});
    rec::formula f;
    f.name = "Total";
    f.text = "Price * 1.25";
    db.add({f});
    // A formula has to be compiled before it can give a result. If this fails, gtest does not run
    // the test body, so no test reports misleading blank cells.
    ASSERT_FALSE(compileformulas(db));
  }
};

// Total is computed when the form is painted. Without a Price it shows blanks; after 8 is typed
// the next showfields shows 8 * 1.25 = 10. The result lives only on the screen, so there is no
// value record for Total even then.
TEST_F(FormulaField, IsPaintedFromItsOperandAndRefusesTypingAndPasting) {
  showfields(e);
  EXPECT_EQ(cells(1, 20, 12), "            ");
  standon("Price", 0);
  ASSERT_TRUE(handlekey(e, ch('8')));
  showfields(e);
  EXPECT_EQ(cells(1, 20, 12), "10          ");
  standon("Total", 21);
  for (const keyevent k : {ch('7'), key(keykind::del), key(keykind::bdel)})
    EXPECT_FALSE(handlekey(e, k)) << static_cast<int>(k.kind);
  EXPECT_FALSE(pastetext(e, "12"));
  EXPECT_FALSE(db.textof("Total"));
  EXPECT_EQ(con.getcursor(), (windowpos{1, 21}));
}

// With Price at 2 the result is 2 * 1.25 = 2.5, which Enter puts into Memory while Total stays
// active.
TEST_F(FormulaField, EnterStoresItsValueIntoTheMemory) {
  db.recordvalue("Price", "2");
  standon("Total", 22);
  ASSERT_TRUE(handlekey(e, key(keykind::cr)));
  EXPECT_EQ(value("Memory"), "2.5");
  EXPECT_EQ(activename(), "Total");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 22}));
  // No result shows blank cells: Enter stores nothing, with the bell, and
  // stays where it is.
  db.removevalues("Price");
  // Repaints after the operand is gone. The cursor is still on Total from the first Enter, so the
  // next one acts on the same field.
  showfields(e);
  EXPECT_EQ(cells(1, 20, 12), "            ");
  EXPECT_FALSE(handlekey(e, key(keykind::cr)));
  // A missing result must not overwrite or clear what Memory already holds.
  EXPECT_EQ(value("Memory"), "2.5");
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_EQ(activename(), "Total");
  EXPECT_EQ(con.getcursor(), (windowpos{1, 22}));
}

}  // namespace
}  // namespace quintaro
