/*
 * Checks both outcomes of utf8tocp437's variant result.
 */
#include "text/utf8tocp437.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quintaro {
namespace {

TEST(Utf8ToCp437, ConvertsToCodePage437OrNamesTheFirstMissingCharacter) {
  // Control byte 0x01 passes through unchanged; U+2500 shrinks from three bytes to 0xC4.
  EXPECT_EQ(std::get<std::string>(utf8tocp437("a\x01\xE2\x94\x80\xCF\x80\xC2\xB0")),
            "a\x01\xC4\xE3\xF8");
  // Neither the euro nor the emoji is in CP437; the earlier one is reported.
  EXPECT_EQ(std::get<char32_t>(utf8tocp437("x\xE2\x82\xAC\xF0\x9F\x98\x80")), U'\u20AC');
}

}  // namespace
}  // namespace quintaro
