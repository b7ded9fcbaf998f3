/*
 * Holds the run-time error constants, their numbers and their descriptions against one table, and
 * checks that a thrown runerror carries the same number and text as the lookup by number.
 */
#include "errors/runerror.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quintaro {
namespace {

TEST(RunError, EveryNumberHasADescription) {
  // The numbers as the error stop shows them, each with its own text.
  const struct {
    int constant;
    // Written out apart from the constant, so that renumbering the constant fails here.
    int number;
    std::string_view description;
  } cases[] = {
      {errors::windowoutside, 1000, "Window outside the screen"},
      {errors::posoutside, 1001, "Position outside the window"},
      {errors::nowindow, 1005, "No such window"},
      {errors::division, 1014, "Division by zero or out of range"},
      {errors::windownumber, 1015, "Window number out of range"},
      {errors::logarithm, 1021, "Logarithm of a non-positive or infinite number"},
      {errors::arithmetic, 1023, "Arithmetic result out of range"},
      {errors::outofmemory, 1203, "Out of memory"},
  };
  for (const auto& c : cases) {
    const int n = c.constant;
    EXPECT_EQ(n, c.number);
    EXPECT_FALSE(errordescription(n).empty()) << n;
    EXPECT_EQ(errordescription(n), c.description) << n;
    EXPECT_EQ(runerror(n).number(), n);
    // what() gives a C string; the view makes this a comparison of characters, not of pointers.
    EXPECT_EQ(std::string_view(runerror(n).what()), c.description) << n;
  }
  // 999 is not in the table above, so it must get the general text and not an empty one.
  EXPECT_EQ(errordescription(999), "Run-time error") << "a number without a text of its own";
}

}  // namespace
}  // namespace quintaro
