#include "text/exporttext.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(ExportText, Utf8OrAsciiStandIns) {
  // pi, the degree sign, a frame corner and a PC glyph below 32
  const std::string cp437 = "\xe3 1\xf8\xda\x01";
  EXPECT_EQ(exporttext(cp437, true), "\u03c0 1\u00b0\u250c\u263a");
  EXPECT_EQ(exporttext(cp437, false), "p 1o+o");
  EXPECT_EQ(exporttext("-1.5E+10", true), "-1.5E+10");
}

}  // namespace
}  // namespace quintaro
