#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace quintaro {
namespace {

TEST(Cp437, EveryByteButZeroRoundTrips) {
  // Byte 0 is left out because it shows as a blank, and a blank goes back to 32.
  for (int code = 1; code < 256; ++code) {
    auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicodetocp437(cp437tounicode(byte)), byte) << "byte " << code;
  }
}

TEST(Cp437, GlyphsAreDistinctAndZeroIsBlank) {
  std::set<char32_t> seen;
  // insert() reports false for a glyph already seen; two bytes sharing one could not both
  // round-trip.
  for (int code = 1; code < 256; ++code)
    EXPECT_TRUE(seen.insert(cp437tounicode(static_cast<std::uint8_t>(code))).second)
        << "byte " << code;
  EXPECT_EQ(cp437tounicode(0), U' ');
}

TEST(Cp437, KnownGlyphs) {
  struct row {
    std::uint8_t code;
    char32_t glyph;
  };
  const row rows[] = {
      {1, U'\u263A'},   {3, U'\u2665'},   {13, U'\u266A'},  {27, U'\u2190'},  {31, U'\u25BC'},
      {65, U'A'},       {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'}, {179, U'\u2502'},
      {191, U'\u2510'}, {192, U'\u2514'}, {196, U'\u2500'}, {217, U'\u2518'}, {218, U'\u250C'},
      {225, U'\u00DF'}, {227, U'\u03C0'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& r : rows) EXPECT_EQ(cp437tounicode(r.code), r.glyph) << "byte " << int{r.code};
}

TEST(Cp437, ReverseAcceptsAsciiAndLookAlikes) {
  for (char32_t ch = 0x20; ch <= 0x7E; ++ch)
    EXPECT_EQ(unicodetocp437(ch), static_cast<std::uint8_t>(ch))
        << "U+" << std::hex << static_cast<std::uint32_t>(ch);
  EXPECT_EQ(unicodetocp437(U'\u03B2'), 225);  // beta typed for the PC's sharp s
  EXPECT_EQ(unicodetocp437(U'\u03BC'), 230);  // mu for micro
  EXPECT_EQ(unicodetocp437(U'\u2126'), 234);  // ohm for omega
}

TEST(Cp437, ReverseRejectsWhatThePcCannotShow) {
  // Control characters are refused although bytes 27 and 127 have glyphs: those are reached
  // through U+2190 and U+2302. The last value lies past the end of Unicode, so it is written as a
  // number.
  for (char32_t ch : {U'\0', U'\x01', U'\x1B', U'\x7F', U'\u0080', U'\u009B', U'\u20AC',
                      U'\U0001F600', U'\uFFFD', U'\U0010FFFF', char32_t{0x110000}})
    EXPECT_FALSE(unicodetocp437(ch)) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    char c = cp437toascii(static_cast<std::uint8_t>(code));
    EXPECT_GE(c, 0x20) << "byte " << code;
    EXPECT_LE(c, 0x7E) << "byte " << code;
  }
  for (int code = 0x20; code < 0x7F; ++code)
    EXPECT_EQ(cp437toascii(static_cast<std::uint8_t>(code)), static_cast<char>(code));
}

TEST(Cp437, AsciiStandInsForBoxDrawing) {
  for (int code = 128; code < 256; ++code) {
    auto byte = static_cast<std::uint8_t>(code);
    char32_t g = cp437tounicode(byte);
    if (g < 0x2500 || g > 0x257F) continue;
    // Plain single and double lines keep their direction; corners, tees and crossings become '+'.
    char want = '+';
    if (g == U'\u2500' || g == U'\u2550') want = '-';
    if (g == U'\u2502' || g == U'\u2551') want = '|';
    EXPECT_EQ(cp437toascii(byte), want) << "byte " << code;
  }
}

TEST(Cp437, AsciiStandInsForLetters) {
  EXPECT_EQ(cp437toascii(130), 'e');
  EXPECT_EQ(cp437toascii(154), 'U');
  EXPECT_EQ(cp437toascii(0), ' ');
}

}  // namespace
}  // namespace quintaro
