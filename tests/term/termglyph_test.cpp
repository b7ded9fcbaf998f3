#include "term/termglyph.h"

#include <gtest/gtest.h>

#include "text/cp437.h"

namespace quintaro {
namespace {

bool everything(char32_t) {
  return true;
}
// Says no even to ASCII; codes 32 to 126 are still expected as themselves.
bool asciionly(char32_t) {
  return false;
}

// All the letters a VT100-like alternate set has.
constexpr std::string_view vt100acs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(TermGlyphTest, AcsLettersAreTheFirstOfEachPair) {
  EXPECT_EQ(acslettersof("``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"),
            "`afgjklmnopqrstuvwxyz{|}~");
  // Three pairs, '+' with 0x10, ',' with 0x11 and '-' with 0x18, of which the first halves remain.
  EXPECT_EQ(acslettersof("+\x10,\x11-\x18"), "+,-");
  EXPECT_EQ(acslettersof(""), "");
  EXPECT_EQ(acslettersof("q"), "");  // a letter without its character is no use
}

TEST(TermGlyphTest, UnicodeTerminalShowsThePcGlyphs) {
  const glyphset g = makeglyphs(everything, vt100acs);
  // Code 0 is expected as a space, so the loop starts at 1.
  EXPECT_EQ(g[0], (glyph{U' ', false}));
  for (int code = 1; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(g[byte], (glyph{cp437tounicode(byte), false})) << "code " << code;
  }
  // Fixed values, because the loop takes its expectations from cp437tounicode() and would follow
  // an error there.
  EXPECT_EQ(g[1].ch, U'\u263A');
  EXPECT_EQ(g[218].ch, U'\u250C');
  EXPECT_EQ(g[127].ch, U'\u2302');
}

TEST(TermGlyphTest, AsciiTerminalDrawsFramesFromItsLineSet) {
  const glyphset g = makeglyphs(asciionly, vt100acs);
  // Double frames share the letters of single ones: 218 and 201 both become 'l', 196 and 205 both
  // 'q'.
  struct row {
    std::uint8_t code;
    char letter;
  } rows[] = {{218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'}, {196, 'q'}, {179, 'x'},
              {201, 'l'}, {205, 'q'}, {186, 'x'}, {197, 'n'}, {195, 't'}, {180, 'u'},
              {194, 'w'}, {193, 'v'}, {248, 'f'}, {241, 'g'}, {176, 'a'}};
  for (const row& r : rows) {
    EXPECT_TRUE(g[r.code].linedraw) << "code " << int{r.code};
    EXPECT_EQ(g[r.code].ch, static_cast<char32_t>(r.letter)) << "code " << int{r.code};
  }
  // The full block needs '0', which xterm's set lacks: the stand-in instead.
  EXPECT_FALSE(g[219].linedraw);
  EXPECT_EQ(g[219].ch, static_cast<char32_t>(cp437toascii(219)));
  EXPECT_EQ(makeglyphs(asciionly, "00")[219], (glyph{U'0', true}));
}

TEST(TermGlyphTest, AsciiTerminalWithoutLineSetUsesStandIns) {
  const glyphset g = makeglyphs(asciionly, "");
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_FALSE(g[byte].linedraw) << "code " << code;
    const char32_t want = code >= 32 && code < 127 ? static_cast<char32_t>(code)
                                                   : static_cast<char32_t>(cp437toascii(byte));
    EXPECT_EQ(g[byte].ch, want) << "code " << code;
  }
  EXPECT_EQ(g[218].ch, U'+');
  EXPECT_EQ(g[196].ch, U'-');
  EXPECT_EQ(g[179].ch, U'|');
  EXPECT_EQ(g[130].ch, U'e');
}

TEST(TermGlyphTest, PartialCharacterSetTakesWhatItHas) {
  // As in a Latin-1 locale: accented letters yes, box drawing no.
  const glyphset g = makeglyphs([](char32_t ch) { return ch < 0x100; }, vt100acs);
  EXPECT_EQ(g[130], (glyph{U'\u00E9', false}));  // e acute
  EXPECT_EQ(g[218], (glyph{U'l', true}));
  EXPECT_EQ(g[255], (glyph{U'\u00A0', false}));  // the PC's blank 255
}

TEST(TermGlyphTest, NeverAControlCharacter) {
  const std::function<bool(char32_t)> locales[] = {everything, asciionly,
                                                   [](char32_t ch) { return ch < 0x100; }};
  for (const auto& shows : locales)
    for (std::string_view acs : {vt100acs, std::string_view("")}) {
      const glyphset g = makeglyphs(shows, acs);
      for (int code = 0; code < 256; ++code) {
        const char32_t ch = g[code].ch;
        // Rules out the C0 controls, DEL and the C1 range 0x80 to 0x9f; 0xa0, which code 255 may
        // give, passes.
        EXPECT_TRUE(ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0))
            << "code " << code << " gives " << static_cast<unsigned>(ch);
        if (g[code].linedraw) {
          // With the empty set find() never succeeds, so an entry marked linedraw fails there.
          EXPECT_NE(acs.find(static_cast<char>(ch)), std::string_view::npos) << "code " << code;
        }
      }
    }
}

}  // namespace
}  // namespace quintaro
