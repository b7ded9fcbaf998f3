/*
 * Checks what entering a field does to the value records: a result field sends its shown text to
 * Memory, and an operand field receives the text Memory shows. The tests set up records, act
 * through fieldaction, then compare the stored text, the displayed text or the whole list of
 * records. Comparing the whole list also pins down the order of records and proves that nothing
 * else changed.
 */
#include "calc/fieldaction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calc/calcvalue.h"
#include "errors/runerror.h"
#include "formdb/formdb.h"
#include "formdb/records.h"

namespace quintaro {
namespace {

using records = std::vector<std::pair<std::string, std::string>>;

class FieldAction : public ::testing::Test {
 protected:
  // Removal comes first because recordvalue can leave several records under one name. A second
  // store thus replaces the first, and its record moves to the end.
  void store(std::string_view name, std::string text) {
    db.removevalues(name);
    db.recordvalue(fieldname(name), std::move(text));
  }
  bool enter(std::string_view name) { return fieldaction(db, name) == actionresult::done; }
  std::optional<std::string> shows(std::string_view name) {
    return calcvalue(db, clockface{}, name);
  }
  // Keeps names and texts in record order, so an expected list checks positions too.
  records values() const {
    records all;
    for (const auto& v : testing::records<rec::value>(db)) all.emplace_back(v.name, v.text);
    return all;
  }

  formdb db;
};

TEST_F(FieldAction, StoreProductThenRecallIntoSecondOperand) {
  store("FirstNo", "6");
  store("SecondNo", "4");
  EXPECT_TRUE(enter("Mult"));
  EXPECT_EQ(db.textof("Memory"), "24");
  EXPECT_EQ(shows("Memory"), "24");
  EXPECT_TRUE(enter("SecondNo"));
  EXPECT_EQ(db.textof("SecondNo"), "24");
  // Mult is worked out afresh from the recalled operand: 6 * 24 = 144.
  EXPECT_EQ(shows("Mult"), "144");
  EXPECT_EQ(db.textof("Memory"), "24");  // recall leaves the memory as it was
}

TEST_F(FieldAction, StorePiThenRecallIntoFirstOperand) {
  EXPECT_TRUE(enter("Pi"));
  EXPECT_TRUE(enter("FirstNo"));
  EXPECT_EQ(db.textof("FirstNo"), "3.1415926536");
  EXPECT_EQ(shows("EtoX"), "23.140692633");
}

TEST_F(FieldAction, RecallOfNoOrZeroMemoryGivesZero) {
  for (const char* memory : {"", "0", "-0", "0.000", "abc"}) {
    db = formdb{};
    if (*memory) store("Memory", memory);
    // The old text is no number, so the "0" expected below must come from the recall.
    store("FirstNo", "not a number");
    EXPECT_TRUE(enter("FirstNo")) << memory;
    EXPECT_EQ(db.textof("FirstNo"), "0") << "memory '" << memory << "'";
  }
}

TEST_F(FieldAction, RecallCopiesTheMemoryTextUnchanged) {
  store("Memory", "2.50");
  EXPECT_TRUE(enter("SecondNo"));
  EXPECT_EQ(db.textof("SecondNo"), "2.50");
}

TEST_F(FieldAction, StoreCopiesTheShownText) {
  store("FirstNo", "6");
  store("SecondNo", "0");
  store("Memory", "7");
  EXPECT_TRUE(enter("Quo"));  // the guard's "0" is stored as a record
  EXPECT_EQ(db.textof("Memory"), "0");
  EXPECT_EQ(shows("Memory"), "0");

  store("FirstNo", "1e5");
  store("SecondNo", "1e5");
  EXPECT_TRUE(enter("Mult"));
  EXPECT_EQ(db.textof("Memory"), "1.E+10");
  EXPECT_TRUE(enter("FirstNo"));
  // FirstNo now holds 1E10 and SecondNo still 1e5, so the quotient is 1E10 / 1E5 = 100000.
  EXPECT_EQ(shows("Quo"), "100000");  // '1.E+10' reads back as 1E10
}

TEST_F(FieldAction, EveryResultFieldStoresWhatItShows) {
  for (const char* field : {"Mult", "Sum", "Dif", "Quo", "QuR", "XtoY", "YtoX", "YrtX", "Pi",
                            "EtoX", "LnX", "LogX", "SinX", "CosX", "TanX", "AcTX"}) {
    db = formdb{};
    store("FirstNo", "6");
    store("SecondNo", "4");
    // None of the fields shows 99, so an action that left the memory alone would be noticed.
    store("Memory", "99");
    const auto shown = shows(field);
    ASSERT_TRUE(shown) << field;
    EXPECT_TRUE(enter(field)) << field;
    EXPECT_EQ(values(), (records{{"FirstNo", "6"}, {"SecondNo", "4"}, {"Memory", *shown}}))
        << field;
  }
}

TEST_F(FieldAction, FieldsWithoutActionChangeNothing) {
  store("FirstNo", "6");
  store("Memory", "5");
  store("Remark", "x");
  const records before = values();
  for (const char* field : {"Memory", "date", "time", "Remark", "Unknown", "firstno", "mult"}) {
    EXPECT_FALSE(enter(field)) << field;
    EXPECT_EQ(values(), before) << field;
  }
}

TEST_F(FieldAction, TargetRecordsAreReplacedByOneAtTheEnd) {
  // These call recordvalue directly, since store would remove the first FirstNo record and the
  // test needs two.
  db.recordvalue("FirstNo", "1");
  db.recordvalue("Memory", "8");
  db.recordvalue("FirstNo", "2");
  db.recordvalue("SecondNo", "4");
  EXPECT_TRUE(enter("FirstNo"));
  // Both FirstNo records go and one with the memory's 8 is added last. Entering Sum then stores 8
  // + 4 = 12 in the same way.
  EXPECT_EQ(values(), (records{{"Memory", "8"}, {"SecondNo", "4"}, {"FirstNo", "8"}}));
  EXPECT_TRUE(enter("Sum"));
  EXPECT_EQ(values(), (records{{"SecondNo", "4"}, {"FirstNo", "8"}, {"Memory", "12"}}));
}

// The product would be 1e400, past the range of a double. The old Memory record is removed before
// the source is computed, so after the error its 5 is gone and no new one has been added.
TEST_F(FieldAction, ErrorInTheSourceStopsAfterTheRemoval) {
  store("Memory", "5");
  store("FirstNo", "1e200");
  store("SecondNo", "1e200");
  try {
    enter("Mult");
    ADD_FAILURE() << "no run-time error";
  } catch (const runerror& e) {
    EXPECT_EQ(e.number(), errors::arithmetic);
  }
  EXPECT_EQ(values(), (records{{"FirstNo", "1e200"}, {"SecondNo", "1e200"}}));
}

}  // namespace
}  // namespace quintaro
