/*
 * Checks how numbers are written under a format code, and how a finished number text is cut down
 * to a given count of cells. Parsing a code yields a variant of format or error: one test formats
 * through the first, another expects the second. The fitting test starts from text and needs no
 * code. Rows share no state.
 */
#include "numbers/numberformat.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

std::string shown(double x, const char* code) {
  const auto f = parsenumberformat(code);
  EXPECT_TRUE(std::holds_alternative<numberformat>(f)) << code;
  // EXPECT_TRUE doesn't stop the test, and std::get would throw on the error alternative. No row
  // wants an empty text, so the comparison fails as well.
  if (!std::holds_alternative<numberformat>(f)) return "";
  return formatnumber(x, std::get<numberformat>(f));
}

TEST(NumberFormat, EachCodeAtItsEdges) {
  struct cell {
    double x;
    const char* code;
    const char* want;
  };
  // The double nearest 1.005 lies just below it, so rounding its binary value would give 1.00; the
  // wanted 1.01 needs the decimal text.
  const cell cases[] = {
      // Halves round away from zero on the decimal text the field shows.
      {1.005, "0.00", "1.01"},
      {-1.005, "0.00", "-1.01"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.125, "0.00", "0.13"},
      {1.004999, "0.00", "1.00"},
      {9.995, "0.00", "10.00"},
      {0, "0.00", "0.00"},
      {-0.001, "0.00", "0.00"},  // no minus sign on a shown zero
      {1073.6, "0.00", "1073.60"},
      {999, "#,##0.00", "999.00"},
      {1000, "#,##0.00", "1,000.00"},
      {999.995, "#,##0.00", "1,000.00"},
      {-1234567.891, "#,##0.00", "-1,234,567.89"},
      {0.5, "#,##0", "1"},
      {0.25, "#.00", ".25"},
      {0.256, "0%", "26%"},
      {0.0525, "0.0%", "5.3%"},
      {-0.5, "0%", "-50%"},
      {0, "0.0%", "0.0%"},
      {123456, "0.00E+00", "1.23E+05"},
      {0.000123, "0.00E+00", "1.23E-04"},
      {0.000123, "0.0E-00", "1.2E-04"},
      {123456, "0.0E-00", "1.2E05"},
      {9.999e99, "0.00E+00", "1.00E+100"},
      {0, "0.00E+00", "0.00E+00"},
      {1234.5, "\xee #,##0.00", "\xee 1,234.50"},
      {-3.25, "\xee #,##0.00", "-\xee 3.25"},
      {21.04,
       "0.0 \xf8"
       "C",
       "21.0 \xf8"
       "C"},
      {5, "\\0 0", "0 5"},
      {2, "0 \\# x", "2 # x"},
      {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},
      {7, "000", "007"},
  };
  for (const cell& c : cases) EXPECT_EQ(shown(c.x, c.code), c.want) << c.x << " as " << c.code;
}

TEST(NumberFormat, ACodeWithoutADigitPlaceIsRefused) {
  // A backslash makes the 0 after it literal, so "\\0" has no digit place.
  for (const char* code : {"", "abc", "\\0", "E", "%"}) {
    const auto f = parsenumberformat(code);
    ASSERT_TRUE(std::holds_alternative<numberformaterror>(f)) << code;
  }
}

TEST(FitResult, ANumberNeverShowsCutIntoAnotherNumber) {
  struct cell {
    const char* text;
    std::size_t cells;
    const char* want;
  };
  // Digits are dropped with rounding, never just cut: 123456.789 gives 123457 in 6 cells and 1E+05
  // in 5. 9999.96 rounds to 10000, and 1E+04 is as long, so 4 cells get only # marks. Grouped
  // numbers and words aren't shortened either.
  const cell cases[] = {
      {"1.23456E+14", 10, "1.2346E+14"},
      {"1.23456E+14", 11, "1.23456E+14"},
      {"1.23456E+14", 5, "1E+14"},
      {"1.23456E+14", 4, "####"},
      {"-1.23456E-14", 10, "-1.235E-14"},
      {"3.1415926536", 6, "3.1416"},
      {"123456.789", 7, "123457"},
      {"123456.789", 6, "123457"},
      {"123456.789", 5, "1E+05"},
      {"9999.96", 7, "9999.96"},
      {"9999.96", 6, "10000"},
      {"9999.96", 5, "10000"},
      {"9999.96", 4, "####"},
      {"-0.000012345", 8, "-1.2E-05"},
      {"0.000012345", 8, "1.23E-05"},
      {"0.0012345", 8, "0.001235"},
      {"12", 1, "#"},
      {"1,234.50", 6, "######"},
      {"Offer A", 3, "###"},
      {"12", 5, "12"},
  };
  for (const cell& c : cases)
    EXPECT_EQ(fitresult(c.text, c.cells), c.want) << c.text << " in " << c.cells;
}

}  // namespace
}  // namespace quintaro
