#include "text/utf8text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quintaro
