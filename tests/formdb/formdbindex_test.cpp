// The database's indexes against the lookups' own definitions: a walk over
// the records in stored order, first match winning.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "formdb/formdb.h"
#include "formdb/records.h"

namespace quintaro {
namespace {

// Row and column stay int and the record's smaller numbers are widened for the comparison, so a
// cell far outside the form matches nothing.
std::optional<std::size_t> walkat(const formdb& db, int row, int col) {
  for (std::size_t i = 0; i < db.fields().size(); ++i)
    if (db.fields()[i].row == row && db.fields()[i].col == col) return i;
  return std::nullopt;
}

// A run is half open: a field at column 3 with length 5 covers columns 3 to 7. Length 0 or -1
// covers no cell, not even the field's own start.
std::optional<std::size_t> walkcovering(const formdb& db, int row, int col) {
  for (std::size_t i = 0; i < db.fields().size(); ++i) {
    const rec::field& f = db.fields()[i];
    if (f.row == row && f.col <= col && col < f.col + f.length) return i;
  }
  return std::nullopt;
}

// "After" is judged by position but the winner by stored order. With fields stored at 2,0 and then
// 1,0, a search from 0,0 gives number 0, the field at 2,0, although 1,0 lies nearer.
std::optional<std::size_t> walkafter(const formdb& db, int row, int col) {
  for (std::size_t i = 0; i < db.fields().size(); ++i) {
    const rec::field& f = db.fields()[i];
    if (f.row > row || (f.row == row && f.col > col)) return i;
  }
  return std::nullopt;
}

// A name may have several value records; the earliest one still stored gives the text, and no
// record at all gives nullopt, which differs from an empty text.
std::optional<std::string> walktext(const formdb& db, const std::string& name) {
  for (const rec::value& v : testing::records<rec::value>(db))
    if (v.name == name) return v.text;
  return std::nullopt;
}

// True means the text is accepted. A str field takes anything, and an empty text passes for the
// other types too, since it has no character that is not a digit.
bool digitsonly(fieldtype type, std::string_view text) {
  return type == fieldtype::str || text.find_first_not_of("0123456789") == std::string::npos;
}

// Looks at the first `count` fields only, so `count` must not exceed the number of fields. A field
// without a value is never refused. The type is looked up by name and not taken from field i,
// which matters where fields of different types share a name.
std::optional<std::size_t> walkrefused(const formdb& db, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = db.fields()[i].name;
    const auto text = walktext(db, name);
    if (text && !digitsonly(db.fieldof(name)->type, *text)) return i;
  }
  return std::nullopt;
}

// Small forms on a few rows, so that starts repeat, runs overlap and names
// come back: lengths from -1 to 7, two types, four names in eight.
formdb randomform(std::mt19937& rng, int fields) {
  formdb db;
  // Both bounds are included.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Names run from f0 to f(fields/2), so 12 fields share at most seven names and some must repeat.
  // The draws stand inside braces, which C++ evaluates from left to right, so their order is
  // fixed.
  for (int i = 0; i < fields; ++i)
    db.add({rec::field{
        "f" + std::to_string(pick(0, fields / 2)), pick(0, 1) ? fieldtype::int_ : fieldtype::str,
        static_cast<std::int16_t>(pick(0, 3)), static_cast<std::int16_t>(pick(0, 12)),
        static_cast<std::int16_t>(pick(-1, 7))}});
  return db;
}

// Forms have 1 to 24 fields, starting in rows 0 to 3 and columns 0 to 12. With lengths up to 7 the
// last column covered is 18, so the probed cells go past the fields on every side.
TEST(FormdbIndex, CellLookupsMatchTheWalkInStoredOrder) {
  std::mt19937 rng(25);
  for (int form = 0; form < 300; ++form) {
    const formdb db = randomform(rng, 1 + form % 24);
    for (int row = -1; row <= 4; ++row) {
      for (int col = -2; col <= 21; ++col) {
        SCOPED_TRACE("form " + std::to_string(form) + " at " + std::to_string(row) + "," +
                     std::to_string(col));
        EXPECT_EQ(db.fieldnumberat(row, col), walkat(db, row, col));
        EXPECT_EQ(db.fieldnumbercovering(row, col), walkcovering(db, row, col));
        EXPECT_EQ(db.fieldnumberafter(row, col), walkafter(db, row, col));
      }
    }
  }
}

// Records hold 16-bit positions. 65536 cut down to 16 bits is 0, so a lookup that narrows its
// arguments before checking them would find field a.
TEST(FormdbIndex, ACellOutsideTheRangeOfRecordsFindsNothing) {
  formdb db;
  db.add({rec::field{"a", fieldtype::str, 0, 0, 5}});
  EXPECT_EQ(db.fieldnumberat(65536, 0), std::nullopt) << "not the field at 0,0";
  EXPECT_EQ(db.fieldnumberat(0, 65536), std::nullopt);
  EXPECT_EQ(db.fieldnumbercovering(65536, 1), std::nullopt);
  // A field added after a lookup is found by the next.
  EXPECT_EQ(db.fieldnumberat(3, 3), std::nullopt);
  db.add({rec::field{"b", fieldtype::str, 3, 3, 5}});
  EXPECT_EQ(db.fieldnumberat(3, 3), 1u);
  // Column 7 is the last cell of b: it starts at 3 and is 5 long.
  EXPECT_EQ(db.fieldnumbercovering(3, 7), 1u);
}

// Values recorded and removed at random, names with and without fields, and
// the refusals asked for between the changes.
TEST(FormdbIndex, TextsAndRefusalsFollowEveryChange) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string texts[] = {"1", "22", "x", "3y", ""};
  for (int form = 0; form < 100; ++form) {
    formdb db = randomform(rng, 12);
    for (int step = 0; step < 60; ++step) {
      // The 12 fields are named f0 to f6 at most, so f7 and f8 get values that belong to no field.
      const std::string name = "f" + std::to_string(pick(0, 8));
      if (pick(0, 2) == 0)
        db.removevalues(name);
      else
        db.recordvalue(name, texts[pick(0, 3)]);
      // 0 asks about no field, 12 about all of them.
      const auto count = static_cast<std::size_t>(pick(0, 12));
      SCOPED_TRACE("form " + std::to_string(form) + " step " + std::to_string(step));
      // Asked after every single change, so an answer kept from an earlier step would show. ASSERT
      // stops at the first mismatch, which the trace names by form and step.
      ASSERT_EQ(db.firstrefused(count, digitsonly), walkrefused(db, count));
      for (int n = 0; n <= 8; ++n) {
        const std::string other = "f" + std::to_string(n);
        ASSERT_EQ(db.textof(other), walktext(db, other)) << other;
      }
    }
  }
}

TEST(FormdbIndex, ACopyKeepsItsOwnValues) {
  formdb db;
  db.add({rec::field{"a", fieldtype::int_, 0, 0, 5}});
  db.recordvalue("a", "1");
  db.recordvalue("b", "2");
  // The originals and the copy are changed in turn from here on, and a change on either side must
  // not show on the other. Copy construction is tried here, copy assignment further down.
  formdb copy = db;
  db.removevalues("a");
  db.recordvalue("b", "3");
  EXPECT_EQ(copy.textof("a"), "1");
  EXPECT_EQ(copy.textof("b"), "2");
  copy.removevalues("b");
  // Only the copy's record of a is left.
  EXPECT_EQ(testing::records<rec::value>(copy).size(), 1u);
  EXPECT_EQ(db.textof("b"), "2") << "the first record of b is the copy's no longer";
  // Both records of b, "2" and "3"; the value of a was removed above.
  EXPECT_EQ(testing::records<rec::value>(db).size(), 2u);
  copy = db;
  EXPECT_EQ(copy.textof("a"), std::nullopt);
  copy.recordvalue("a", "x");
  // The copy now has "x" in the int field a, so field 0 is refused. In db the field a has no
  // value, so nothing is.
  EXPECT_EQ(copy.firstrefused(1, digitsonly), 0u);
  EXPECT_EQ(db.firstrefused(1, digitsonly), std::nullopt);
}

}  // namespace
}  // namespace quintaro
