#include "errors/runerror.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

TEST(RunError, EveryNumberHasADescription) {
  for (int n : {errors::windowoutside, errors::posoutside, errors::nowindow, errors::division,
                errors::windownumber, errors::logarithm, errors::arithmetic, errors::outofmemory}) {
    EXPECT_FALSE(errordescription(n).empty()) << n;
    EXPECT_EQ(runerror(n).number(), n);
  }
}

}  // namespace
}  // namespace quintaro
