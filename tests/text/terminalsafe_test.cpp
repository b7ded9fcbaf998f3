/*
 * Checks that terminalsafe leaves valid UTF-8 and backslashes alone.
 */
#include "text/terminalsafe.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(TerminalSafe, KeepsUtf8AndWritesControlsAndStrayBytesAsHex) {
  EXPECT_EQ(terminalsafe("caf\xC3\xA9: No such file"), "caf\xC3\xA9: No such file");
  EXPECT_EQ(terminalsafe("\x1b[31m\x07x\x7F"), "\\x1b[31m\\x07x\\x7f");
  // The literal is split because a hex escape runs on through following hex digits and would take
  // in the 1.
  EXPECT_EQ(terminalsafe("\xC2\x9B"
                         "1;2H"),
            "\\xc2\\x9b1;2H")
      << "a C1 control";
  EXPECT_EQ(terminalsafe("a\xE3z\xFF"), "a\\xe3z\\xff");
  EXPECT_EQ(terminalsafe("a\\b"), "a\\b");
}

}  // namespace
}  // namespace quintaro
