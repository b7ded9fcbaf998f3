/*
 * Checks how a field's text is stored, read back, judged against the field's type and kept or left
 * when the active field changes. The storage functions and typeok run on their own or on a bare
 * formdb, while badvalue and setactfield also need a console, so the Validation fixture joins one
 * database and one console in an engine. Those tests store a text, ask for a move or a verdict,
 * then read the outcome from the database and from the memory backend, which counts bells and
 * holds keys.
 */
#include "scrhnd/valuestore.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "formdb/records.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

// recordvalue appends without looking for an earlier record, so FirstNo has two here and the older
// "12" is the one read. A field without a record reads as the empty text, whereas textof reports
// it as no value.
TEST(ValueStore, FieldTextIsTheFirstValueOrEmpty) {
  formdb db;
  EXPECT_EQ(fieldtext(db, "FirstNo"), "");
  db.recordvalue("FirstNo", "12");
  db.recordvalue("FirstNo", "34");
  db.recordvalue("firstno", "56");
  EXPECT_EQ(fieldtext(db, "FirstNo"), "12");
  EXPECT_EQ(fieldtext(db, "SecondNo"), "");
}

TEST(ValueStore, StoreValueReplacesTheFieldsRecord) {
  formdb db;
  storevalue(db, "a", "1");
  storevalue(db, "b", "2");
  storevalue(db, "a", "3");
  // ASSERT, because the lines below index two records and must not run when fewer are there.
  ASSERT_EQ(testing::records<rec::value>(db).size(), 2u);
  // The new record is appended, behind the other field's.
  EXPECT_EQ(testing::records<rec::value>(db)[0].name, "b");
  EXPECT_EQ(testing::records<rec::value>(db)[1].name, "a");
  EXPECT_EQ(testing::records<rec::value>(db)[1].text, "3");
}

// Two records of "a" surround one of "b". Storing "4" has to remove both, which leaves b=2 and
// a=4; removing only the first would leave "3" in front and textof would find that.
TEST(ValueStore, StoreValueRemovesEveryRecordOfTheField) {
  formdb db;
  db.recordvalue("a", "1");
  db.recordvalue("b", "2");
  db.recordvalue("a", "3");
  storevalue(db, "a", "4");
  ASSERT_EQ(testing::records<rec::value>(db).size(), 2u);
  EXPECT_EQ(db.textof("a"), "4");
  // An empty text is stored by having no record at all, so textof gives no value afterwards and
  // "b" is untouched.
  storevalue(db, "a", "");
  EXPECT_FALSE(db.textof("a"));
  EXPECT_EQ(db.textof("b"), "2");
}

// Three blanks are not the empty text: the record stays and nothing is trimmed. Whether blanks
// suit the field is decided later, by its type.
TEST(ValueStore, StoreValueKeepsTheTextAsItIs) {
  formdb db;
  storevalue(db, "a", "   ");
  EXPECT_EQ(db.textof("a"), "   ");
  storevalue(db, "a", " 1x ");
  EXPECT_EQ(db.textof("a"), " 1x ");
}

// The count of one shows that no empty record for "a" is added beside the record of "b".
TEST(ValueStore, StoringTheEmptyTextOnAnEmptyFieldChangesNothing) {
  formdb db;
  db.recordvalue("b", "2");
  storevalue(db, "a", "");
  ASSERT_EQ(testing::records<rec::value>(db).size(), 1u);
  EXPECT_EQ(testing::records<rec::value>(db)[0].name, "b");
}

TEST(ValueStore, StoreValueTakesANameThatLivesInTheReplacedRecord) {
  // Long enough to live on the heap, so a dangling name shows.
  const std::string name = "AFieldWithALongName";
  formdb db;
  db.recordvalue(name, "1");
  // The name handed in is read from the very record that the call replaces, so it must still be
  // usable when the new record is built.
  storevalue(db, testing::records<rec::value>(db)[0].name, "2");
  ASSERT_EQ(testing::records<rec::value>(db).size(), 1u);
  EXPECT_EQ(testing::records<rec::value>(db)[0].name, name);
  EXPECT_EQ(testing::records<rec::value>(db)[0].text, "2");
}

// For int the limits are tried on both sides: 32767 passes and 32768 fails. Blanks around a number
// are accepted, but blanks inside it, a tab in front or a leading plus are not. Real adds
// fractions and exponents under the same rules for blanks and plus, and str takes whatever the
// table gives it, even blanks alone.
TEST(ValueStore, TypeOkByFieldType) {
  struct {
    fieldtype type;
    const char* text;
    bool ok;
  } const cases[] = {
      {fieldtype::int_, "12", true},     {fieldtype::int_, "-7", true},
      {fieldtype::int_, " 12 ", true},   {fieldtype::int_, "32767", true},
      {fieldtype::int_, "-32767", true}, {fieldtype::int_, "-0", true},
      {fieldtype::int_, "+5", false},    {fieldtype::int_, "1.0", false},
      {fieldtype::int_, "12a", false},   {fieldtype::int_, "40000", false},
      {fieldtype::int_, "32768", false}, {fieldtype::int_, "-", false},
      {fieldtype::int_, "   ", false},   {fieldtype::int_, "12 5", false},
      {fieldtype::int_, "- 5", false},   {fieldtype::int_, "\t12", false},
      {fieldtype::real, "12", true},     {fieldtype::real, " -3.5 ", true},
      {fieldtype::real, "1e3", true},    {fieldtype::real, ".5", true},
      {fieldtype::real, "   ", false},   {fieldtype::real, "12 5", false},
      {fieldtype::real, "+5", false},    {fieldtype::real, "12x", false},
      {fieldtype::real, "-", false},     {fieldtype::str, "anything", true},
      {fieldtype::str, "   ", true},     {fieldtype::str, "12 5", true},
  };
  // The type is streamed as a number and the text in quotes, so that blanks can be seen in a
  // failure message.
  for (const auto& c : cases)
    EXPECT_EQ(typeok(c.type, c.text), c.ok)
        << "type " << static_cast<int>(c.type) << " text '" << c.text << "'";
}

// One field of each type, named n, r and s, with the int field n active and no values yet. A test
// that stores nothing therefore starts on an empty field.
class Validation : public ::testing::Test {
 protected:
  Validation() {
    con.openwindow(81, 0x17, 0x42, 0, 0, 25, 80);
    db.add({rec::field{"n", fieldtype::int_, 1, 1, 5}});
    db.add({rec::field{"r", fieldtype::real, 2, 1, 5}});
    db.add({rec::field{"s", fieldtype::str, 3, 1, 5}});
    db.recordactfield("n");
  }

  // The order of these members matters: the console is built on the backend, and the engine on the
  // database and the console.
  memorybackend mb;
  console con{mb};
  formdb db;
  engine e{db, con};
};

// Three ways to have nothing to judge: the active field is empty, no field is active, or the
// active name has no field record and thus no type. The "x" would fail as an int, yet each case
// gives false and rings no bell.
TEST_F(Validation, BadValueIsFalseWithoutAnythingToCheck) {
  EXPECT_FALSE(badvalue(e)) << "empty field";
  db.removeactfields();
  db.recordvalue("n", "x");
  EXPECT_FALSE(badvalue(e)) << "no active field";
  db.recordactfield("gone");
  db.recordvalue("gone", "x");
  EXPECT_FALSE(badvalue(e)) << "active field without a field record";
  EXPECT_EQ(mb.bells(), 0);
}

TEST_F(Validation, BadValueBeepsOnceForAnInvalidText) {
  storevalue(db, "n", "12");
  EXPECT_FALSE(badvalue(e));
  EXPECT_EQ(mb.bells(), 0);
  storevalue(db, "n", "12a");
  EXPECT_TRUE(badvalue(e));
  EXPECT_EQ(mb.bells(), 1);
}

// "s" is now both str and int. "abc" passes only as str, so the older field record must be the one
// that decides.
TEST_F(Validation, BadValueReadsTheTypeOfTheFirstFieldOfTheName) {
  db.add({rec::field{"s", fieldtype::int_, 4, 1, 5}});
  db.removeactfields();
  db.recordactfield("s");
  storevalue(db, "s", "abc");
  EXPECT_FALSE(badvalue(e));
}

TEST_F(Validation, SetActFieldReplacesTheActiveField) {
  EXPECT_TRUE(setactfield(e, "r"));
  ASSERT_EQ(testing::records<rec::actfield>(db).size(), 1u);
  EXPECT_EQ(db.activefield(), "r");
  // The active field's own name, which lives in the record being replaced
  // (long enough to live on the heap, so a dangling name shows).
  const std::string name = "AFieldWithALongName";
  // No field record has this name; setactfield takes it all the same, because it is the field
  // being left that is checked.
  EXPECT_TRUE(setactfield(e, name));
  EXPECT_TRUE(setactfield(e, *db.activefield()));
  ASSERT_EQ(testing::records<rec::actfield>(db).size(), 1u);
  EXPECT_EQ(db.activefield(), name);
}

TEST_F(Validation, SetActFieldRefusesToLeaveAnInvalidText) {
  storevalue(db, "n", " 12 5");
  EXPECT_FALSE(setactfield(e, "r"));
  EXPECT_EQ(db.activefield(), "n");
  EXPECT_EQ(db.textof("n"), " 12 5") << "the refusal keeps the text";
  EXPECT_EQ(mb.bells(), 1);
  EXPECT_FALSE(setactfield(e, "s"));
  EXPECT_EQ(mb.bells(), 2) << "every refusal beeps";
  // Deleting the last character removes the value; the field can be left.
  storevalue(db, "n", "");
  // An emptied field has nothing to check, so the move succeeds and the bell count stays at two.
  EXPECT_TRUE(setactfield(e, "s"));
  EXPECT_EQ(db.activefield(), "s");
  EXPECT_EQ(mb.bells(), 2);
}

TEST_F(Validation, BlanksOnlyBlockIntAndRealButNotStr) {
  for (const char* name : {"n", "r", "s"}) {
    db.removeactfields();
    db.recordactfield(name);
    storevalue(db, name, "   ");
    // The move can succeed only in the round that starts on s. The name becomes a std::string
    // because comparing two char pointers would compare addresses.
    EXPECT_EQ(setactfield(e, "s"), std::string(name) == "s") << name;
  }
  EXPECT_EQ(mb.bells(), 2);
}

// keywaiting makes the console take "12" into its own queue, while "34" is still with the backend.
// A refusal has to empty both places, or leftover keys would act on the field that was not left.
TEST_F(Validation, ARefusalDropsTheKeysTypedAhead) {
  storevalue(db, "n", "-");
  mb.typeahead("12");
  ASSERT_TRUE(con.keywaiting());
  mb.typeahead("34");  // arrived, not yet taken by the console
  EXPECT_FALSE(setactfield(e, "r"));
  EXPECT_FALSE(con.keywaiting());
  EXPECT_EQ(mb.bells(), 1);
}

TEST_F(Validation, AValidMoveKeepsTheKeysTypedAhead) {
  storevalue(db, "n", "-7");
  mb.typeahead("12");
  EXPECT_TRUE(setactfield(e, "r"));
  EXPECT_TRUE(con.keywaiting());
}

}  // namespace
}  // namespace quintaro
