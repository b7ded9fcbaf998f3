/*
 * Checks reading and writing of whole numbers, and min and max. parseint takes digits with an
 * optional minus and blanks around them, within -32767 to 32767, and otherwise gives no value;
 * formatint covers the full int range, so it can write -32768, which parseint refuses.
 */
#include "text/integers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace quintaro {
namespace {

TEST(ParseInt, Table) {
  struct row {
    const char* text;
    std::optional<int> value;
  };
  const std::vector<row> rows = {
      {"12", 12},
      {"  12  ", 12},
      {"-0", 0},
      {"0", 0},
      {"32767", 32767},
      {"-32767", -32767},
      {"00032767", 32767},
      {"-5", -5},
      {"-32768", {}},
      {"32768", {}},
      {"99999999999999999999999", {}},
      {"+5", {}},
      {"", {}},
      {"   ", {}},
      {"12 34", {}},
      {"- 5", {}},
      {"-", {}},
      {"--5", {}},
      {"12x", {}},
      {"1.0", {}},
      {"\t12", {}},
      {"12\t", {}},
      {"1e2", {}},
  };
  for (const auto& r : rows) {
    const auto got = parseint(r.text);
    // Stops at a mismatch, so that *r.value below is read only when it exists.
    ASSERT_EQ(got.has_value(), r.value.has_value()) << "'" << r.text << "'";
    if (got) {
      EXPECT_EQ(*got, *r.value) << "'" << r.text << "'";
    }
  }
}

TEST(FormatInt, DigitsAndMinus) {
  EXPECT_EQ(formatint(0), "0");
  EXPECT_EQ(formatint(7), "7");
  EXPECT_EQ(formatint(-5), "-5");
  EXPECT_EQ(formatint(32767), "32767");
  EXPECT_EQ(formatint(-32768), "-32768");
  // INT_MIN has no positive counterpart in an int, so negating it before taking digits would
  // overflow.
  EXPECT_EQ(formatint(INT_MIN), std::to_string(INT_MIN));
}

TEST(MinMax, SmallerAndLarger) {
  EXPECT_EQ(min(4, 4), 4);
  EXPECT_EQ(min(-3, 2), -3);
  EXPECT_EQ(min(2, -3), -3);
  EXPECT_EQ(max(-100, 3), 3);
  EXPECT_EQ(max(3, -100), 3);
  EXPECT_EQ(max(4, 4), 4);
}

}  // namespace
}  // namespace quintaro
