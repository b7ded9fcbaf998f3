#include "text/utf8text.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quintaro {
namespace {

TEST(Utf8Text, MultibyteUtf8IsValidUtf8BeyondAscii) {
  struct row {
    const char* label;
    std::string text;
    bool multibyte;
  };
  const row rows[] = {
      {"empty", "", false},
      {"ASCII only", "abc\t\x7F", false},
      {"two bytes", "\xC2\xB0", true},
      {"three bytes", "\xE2\x94\x80", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest character", "\xF4\x8F\xBF\xBF", true},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"overlong two bytes", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"lone continuation byte", "\xC2\xB0\x80", false},
      {"cut off", "\xC2\xB0\xE2\x94", false},
      {"continuation missing in the middle", "\xE2\x94x", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
  };
  for (const auto& r : rows) EXPECT_EQ(ismultibyteutf8(r.text), r.multibyte) << r.label;
}

TEST(Utf8Text, ConvertsToCodePage437OrNamesTheFirstMissingCharacter) {
  EXPECT_EQ(std::get<std::string>(utf8tocp437("a\x01\xE2\x94\x80\xCF\x80\xC2\xB0")),
            "a\x01\xC4\xE3\xF8");
  EXPECT_EQ(std::get<char32_t>(utf8tocp437("x\xE2\x82\xAC\xF0\x9F\x98\x80")), U'\u20AC');
}

TEST(Utf8Text, TerminalSafeKeepsUtf8AndWritesControlsAndStrayBytesAsHex) {
  EXPECT_EQ(terminalsafe("caf\xC3\xA9: No such file"), "caf\xC3\xA9: No such file");
  EXPECT_EQ(terminalsafe("\x1b[31m\x07x\x7F"), "\\x1b[31m\\x07x\\x7f");
  EXPECT_EQ(terminalsafe("\xC2\x9B"
                         "1;2H"),
            "\\xc2\\x9b1;2H")
      << "a C1 control";
  EXPECT_EQ(terminalsafe("a\xE3z\xFF"), "a\\xe3z\\xff");
  EXPECT_EQ(terminalsafe("a\\b"), "a\\b");
}

}  // namespace
}  // namespace quintaro
