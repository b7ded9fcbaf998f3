/*
 * Checks base64 and exporttext against fixed input and output pairs, the latter in both its UTF-8
 * and its ASCII form.
 */
#include "console/term/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(Clipboard, Base64OfEachPaddingLength) {
  struct row {
    std::string in, out;
  };
  // The last input is built with an explicit length because a plain literal would end at its
  // leading zero byte.
  const row rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"3.1415926536", "My4xNDE1OTI2NTM2"},
      {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="},
  };
  for (const auto& r : rows) EXPECT_EQ(base64(r.in), r.out) << "input " << r.in;
}

TEST(Clipboard, ExportedTextIsUtf8OrAsciiStandIns) {
  // pi, the degree sign, a frame corner and a PC glyph below 32
  const std::string cp437 = "\xe3 1\xf8\xda\x01";
  EXPECT_EQ(exporttext(cp437, true), "\u03c0 1\u00b0\u250c\u263a");
  EXPECT_EQ(exporttext(cp437, false), "p 1o+o");
  EXPECT_EQ(exporttext("-1.5E+10", true), "-1.5E+10");
}

}  // namespace
}  // namespace quintaro
