/*
 * Checks the two keys that a form's kept state is filed under: a digest of its field records, and
 * a file name made from the form's path and that digest. The tests build small forms in memory,
 * change one thing at a time and compare the results with those of the unchanged form.
 */
#include "state/formkey.h"

#include <gtest/gtest.h>

#include "state/textsfixture.h"

namespace quintaro {
namespace {

using testing::addfield;

formdb twofields() {
  formdb db;
  addfield(db, "FirstNo", fieldtype::real, 2, 14, 23);
  addfield(db, "Note", fieldtype::str, 3, 14, 10);
  return db;
}

TEST(FormKey, AnyChangeOfAFieldRecordChangesTheDigest) {
  const std::string digest = fielddigest(twofields());
  EXPECT_EQ(digest.size(), 16u);
  EXPECT_EQ(fielddigest(twofields()), digest);
  // Each a form edited in one place of one field record.
  const struct {
    const char* name;
    fieldtype type;
    std::int16_t row, col, length;
  } edits[] = {
      {"Notes", fieldtype::str, 3, 14, 10}, {"Note", fieldtype::real, 3, 14, 10},
      {"Note", fieldtype::str, 4, 14, 10},  {"Note", fieldtype::str, 3, 15, 10},
      {"Note", fieldtype::str, 3, 14, 11},
  };
  for (const auto& e : edits) {
    formdb db;
    addfield(db, "FirstNo", fieldtype::real, 2, 14, 23);
    addfield(db, e.name, e.type, e.row, e.col, e.length);
    EXPECT_NE(fielddigest(db), digest) << e.name << " " << e.row << " " << e.col;
  }
  // Names that run together differently are other fields.
  formdb ab, a_b;
  // Run together without a mark between them, the names of both forms would read abc. All else is
  // equal, so the digests differ only if the end of a name counts.
  addfield(ab, "ab", fieldtype::str, 1, 1, 1);
  addfield(ab, "c", fieldtype::str, 1, 1, 1);
  addfield(a_b, "a", fieldtype::str, 1, 1, 1);
  addfield(a_b, "bc", fieldtype::str, 1, 1, 1);
  EXPECT_NE(fielddigest(ab), fielddigest(a_b));
}

TEST(FormKey, TheFileNameKeepsFormsApartAndIsKnownAgain) {
  const std::string digest = fielddigest(twofields());
  const std::string a = statefilename("/home/u/A.FMT", digest);
  EXPECT_NE(a, statefilename("/home/u/B.FMT", digest));
  // The path is the same here and only the digest differs, so a form whose fields were edited gets
  // another state file.
  EXPECT_NE(a, statefilename("/home/u/A.FMT", fielddigest(formdb())));
  EXPECT_TRUE(isstatefilename(a)) << a;
  // The longer names each miss by one detail: stat for state, a g among the hex digits, an
  // underscore for the hyphen.
  for (const char* other : {"history", "history.lock", "0123456789abcdef-0123456789abcdef.stat",
                            "0123456789abcdeg-0123456789abcdef.state",
                            "0123456789abcdef_0123456789abcdef.state", ".state"})
    EXPECT_FALSE(isstatefilename(other)) << other;
}

}  // namespace
}  // namespace quintaro
