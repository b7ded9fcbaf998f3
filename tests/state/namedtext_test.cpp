/*
 * Checks how the texts of named inputs are written as lines, read back and put into a form, and
 * how a whole kept form becomes text and returns. Single lines go through namedtextline and
 * parsenamedtext, which must undo each other. Then applytexts and currenttexts carry texts into
 * and out of a formdb, and keptformtext and parsekeptform handle the whole.
 */
#include "state/namedtext.h"

#include <gtest/gtest.h>

#include "state/keptform.h"
#include "state/textsfixture.h"

namespace quintaro {
namespace {

using testing::addfield;

TEST(NamedText, EveryTextComesBackAsItWas) {
  const namedtext texts[] = {
      {"FirstNo", "12.5"},
      {"Note", ""},
      {"Note", " a b "},
      {"Eq", "a=b=c"},
      {"Slash", "C:\\dir\\t"},
      {"Grad\xf8", "5\xf8 \x01\x7f"},  // code page 437: the degree sign, a face, the house
  };
  for (const namedtext& t : texts) {
    const std::string line = namedtextline(t);
    EXPECT_EQ(line.find_first_of("\t\n"), std::string::npos) << line;
    EXPECT_EQ(parsenamedtext(line), t) << line;
  }
  // The byte F8 becomes the two UTF-8 bytes C2 B0, in the name as well as in the text.
  EXPECT_EQ(namedtextline({"Grad\xf8", "5\xf8"}), "Grad\xc2\xb0=5\xc2\xb0");
}

TEST(NamedText, ALineThatIsNoNameAndTextIsRefused) {
  // Refused are a missing name or equals sign, a backslash with nothing or an unknown letter after
  // it, and bytes that are not UTF-8. In the last, C3 needs a continuation byte but meets the
  // equals sign.
  for (const char* line : {"", "=5", "FirstNo", "a=\\", "a=\\q", "a=\xff", "a\xc3=1"})
    EXPECT_FALSE(parsenamedtext(line)) << line;
}

TEST(NamedText, AppliedTextsAreCheckedAndCutAsTheirFieldsWould) {
  formdb db;
  addfield(db, "X", fieldtype::real, 0, 0, 5);
  addfield(db, "N", fieldtype::int_, 1, 0, 6);
  addfield(db, "S", fieldtype::str, 2, 0, 3);
  db.recordvalue("X", "1");
  db.recordvalue("N", "2");
  const std::vector<std::string> names = {"X", "N", "S", "Memory"};
  // The check is handed in by the caller. This one takes any text for a str field and only digits
  // and points for the others, so it also accepts an empty text.
  const auto digitsonly = [](fieldtype type, std::string_view text) {
    return type == fieldtype::str || text.find_first_not_of("0123456789.") == std::string::npos;
  };
  const namedtext kept[] = {
      {"X", "123.456"},  // cut to 123.4
      {"N", "4x"},       // refused: N keeps 2
      {"S", "abcdef"},   // cut to abc
      {"Gone", "7"},     // no such input
      {"Memory", "3.1415926536"},
  };
  // X, S and Memory count, as a text that was cut is still applied. N is refused by the check and
  // Gone is not among the names.
  EXPECT_EQ(applytexts(db, kept, names, digitsonly), 3u);
  EXPECT_EQ(db.textof("X"), "123.4");
  EXPECT_EQ(db.textof("N"), "2");
  EXPECT_EQ(db.textof("S"), "abc");
  EXPECT_FALSE(db.textof("Gone"));
  // Memory is in the list of names but has no field record here, so there is no length to cut its
  // 12 characters to.
  EXPECT_EQ(db.textof("Memory"), "3.1415926536");
  // An empty text empties the field.
  const namedtext empty[] = {{"X", ""}};
  // Emptying counts as applying. Afterwards textof gives nothing for X, while currenttexts still
  // lists it with an empty text.
  EXPECT_EQ(applytexts(db, empty, names, digitsonly), 1u);
  EXPECT_FALSE(db.textof("X"));
  EXPECT_EQ(
      currenttexts(db, names),
      (std::vector<namedtext>{{"X", ""}, {"N", "2"}, {"S", "abc"}, {"Memory", "3.1415926536"}}));
}

TEST(KeptForm, ReadsBackWhatItWroteAndNothingForeign) {
  const keptform kept{
      "/home/u/my\tforms/A.FMT", "0123456789abcdef", {{"FirstNo", "6"}, {"Memory", "24"}}};
  const std::string text = keptformtext(kept);
  EXPECT_TRUE(text.starts_with("quintaro form state 1\npath /home/u/my\\tforms/A.FMT\n")) << text;
  const auto back = parsekeptform(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, kept.path);
  EXPECT_EQ(back->digest, kept.digest);
  EXPECT_EQ(back->texts, kept.texts);
  // A line that does not read is skipped; the rest stands.
  const auto skipped = parsekeptform(text + "garbage\nSecondNo=4\n");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->texts.size(), 3u);
  // Besides empty and binary input, a 2 in the first line is refused, and so are the path and
  // fields lines in the wrong order.
  for (const char* foreign : {"", "quintaro form state 2\npath /a\nfields 1\n",
                              "quintaro form state 1\nfields 1\npath /a\n",
                              "\x7f"
                              "ELF\x02\x01"})
    EXPECT_FALSE(parsekeptform(foreign)) << foreign;
}

}  // namespace
}  // namespace quintaro
