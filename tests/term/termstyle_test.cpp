/*
 * Checks how a PC text attribute becomes a terminal style. choosecolourmode picks a mode from the
 * terminal's colours and pairs, and stylefor translates the attribute for that mode;
 * terminalstylefor does so without choosing colours, leaving both at -1. markedstyle and
 * cursorcellstyle then build on such a style, first for the active field and then for the cursor's
 * cell.
 */
#include "term/termstyle.h"

#include <gtest/gtest.h>

#include <set>

namespace quintaro {
namespace {

TEST(TermStyleTest, PcColoursInAnsiOrder) {
  // black, blue, green, cyan, red, magenta, brown, grey
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so those bits swap:
  // 1 becomes 4 and 6 becomes 3, while 0, 2, 5 and 7 stay.
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(ansicolour(pc), ansi[pc]) << "PC colour " << pc;
}

TEST(TermStyleTest, ColourModeFromTerminal) {
  struct row {
    int colours, pairs;
    colourmode mode;
  } rows[] = {{256, 65536, colourmode::sixteen}, {16, 256, colourmode::sixteen},
              {8, 64, colourmode::eight},        {256, 8, colourmode::eight},
              {0, 0, colourmode::mono},          {-1, -1, colourmode::mono},
              {2, 2, colourmode::mono}};
  // Both numbers have to suffice: 256 colours with just 8 pairs still give the eight-colour mode.
  for (const row& r : rows)
    EXPECT_EQ(choosecolourmode(r.colours, r.pairs), r.mode)
        << r.colours << " colours, " << r.pairs << " pairs";
}

TEST(TermStyleTest, AttributeToStyle) {
  struct row {
    const char* what;
    std::uint8_t attr;
    colourmode mode;
    // In the order fg, bg, bold, blink, reverse, hidden. The attribute's low four bits are the
    // foreground, bits 4 to 6 the background and bit 7 blink: 0x9C is blink, background 1 (ANSI 4)
    // and foreground 12, which is 4 plus the bright 8 and so ANSI 1 + 8 = 9.
    cellstyle style;
  } rows[] = {
      {"grey on black", 0x07, colourmode::sixteen, {7, 0, false, false, false, false}},
      {"yellow on blue", 0x1E, colourmode::sixteen, {11, 4, false, false, false, false}},
      {"white on red", 0x4F, colourmode::sixteen, {15, 1, false, false, false, false}},
      {"blinking light red on blue", 0x9C, colourmode::sixteen, {9, 4, false, true, false, false}},
      {"brown on cyan", 0x36, colourmode::sixteen, {3, 6, false, false, false, false}},
      {"eight colours: bright becomes bold",
       0x1E,
       colourmode::eight,
       {3, 4, true, false, false, false}},
      {"eight colours: dark grey is bold black",
       0x08,
       colourmode::eight,
       {0, 0, true, false, false, false}},
      {"eight colours: plain stays plain",
       0x17,
       colourmode::eight,
       {7, 4, false, false, false, false}},
      {"mono: plain", 0x07, colourmode::mono, {-1, -1, false, false, false, false}},
      {"mono: black on grey is reverse",
       0x70,
       colourmode::mono,
       {-1, -1, false, false, true, false}},
      {"mono: black on cyan is reverse",
       0x30,
       colourmode::mono,
       {-1, -1, false, false, true, false}},
      {"mono: white on blue is bold, not reverse",
       0x1F,
       colourmode::mono,
       {-1, -1, true, false, false, false}},
      {"mono: blue on grey is reverse",
       0x71,
       colourmode::mono,
       {-1, -1, false, false, true, false}},
      {"mono: blink kept", 0x87, colourmode::mono, {-1, -1, false, true, false, false}},
      {"hidden on black", 0x00, colourmode::mono, {-1, -1, false, false, false, true}},
      {"hidden on grey is a solid bar", 0x77, colourmode::mono, {-1, -1, false, false, true, true}},
      {"hidden in colour", 0x44, colourmode::sixteen, {1, 1, false, false, false, true}},
      {"bright on the same base is visible",
       0x4C,
       colourmode::sixteen,
       {9, 1, false, false, false, false}},
  };
  // Hidden compares the full foreground with the background, brightness included: 0x44 is hidden,
  // but 0x4C is 12 on 4 and shows. Without colour, a dark foreground on a lighter background turns
  // into reverse, while 0x1F keeps its bright foreground as bold.
  for (const row& r : rows) {
    const cellstyle s = stylefor(r.attr, r.mode);
    EXPECT_EQ(s, r.style) << r.what << ": fg " << s.fg << " bg " << s.bg << " bold " << s.bold
                          << " blink " << s.blink << " reverse " << s.reverse << " hidden "
                          << s.hidden;
  }
}

TEST(TermStyleTest, EveryAttributeHasColoursInRange) {
  for (colourmode mode : {colourmode::sixteen, colourmode::eight}) {
    // With eight colours the bright bit goes into bold, so the foreground stops at 7. The
    // background stops at 7 in both modes, since the attribute's top bit means blink.
    const int top = mode == colourmode::sixteen ? 15 : 7;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int a = 0; a < 256; ++a) {
      const cellstyle s = stylefor(static_cast<std::uint8_t>(a), mode);
      EXPECT_TRUE(s.fg >= 0 && s.fg <= top && s.bg >= 0 && s.bg <= 7) << "attribute " << a;
      EXPECT_FALSE(s.reverse) << "attribute " << a;
    }
  }
}

}  // namespace
}  // namespace quintaro

namespace quintaro {
namespace {

// The cursor's cell against its field's look, for every look: in colour
// and the classic theme its background differs from both colours of the
// field, and so does its foreground (the background an inverting block
// cursor shows); elsewhere underline and bold on the field's look.
TEST(TermStyleTest, TheCursorsCellStandsApartFromItsField) {
  struct row {
    const char* what;
    colourmode mode;
    termtheme theme;
  } rows[] = {{"sixteen colours", colourmode::sixteen, termtheme::classic},
              {"eight colours", colourmode::eight, termtheme::classic},
              {"no colour", colourmode::mono, termtheme::classic},
              {"the terminal's look", colourmode::sixteen, termtheme::terminal}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const cellstyle field =
        r.theme == termtheme::terminal ? terminalstylefor(0x70) : stylefor(0x70, r.mode);
    // The classic theme gives no marked style for a field, so the cursor's cell is then built on
    // the field's plain look.
    const cellstyle marked = markedstyle(field, r.theme).value_or(field);
    const cellstyle c = cursorcellstyle(marked, r.mode, r.theme);
    if (r.theme == termtheme::classic && r.mode != colourmode::mono) {
      EXPECT_FALSE(c.reverse) << "never by reverse video";
      // The field is black on grey, ANSI 0 on 7, so the cursor's background can be neither 0 nor
      // 7.
      EXPECT_NE(c.bg, field.bg);
      EXPECT_NE(c.bg, field.fg);
      EXPECT_NE(c.fg, field.bg);
      EXPECT_NE(c.fg, c.bg);
    } else {
      EXPECT_TRUE(c.underline && c.bold);
      // Reverse is carried over, not toggled: without colour it comes from 0x70 itself, in the
      // terminal's look from the marking.
      EXPECT_EQ(c.reverse, marked.reverse);
      EXPECT_EQ(c.fg, -1);
      EXPECT_EQ(c.bg, -1);
    }
  }
}

TEST(TermStyleTest, TheTerminalsLookUsesItsOwnColoursOnly) {
  for (int a = 0; a < 256; ++a) {
    const cellstyle s = terminalstylefor(static_cast<std::uint8_t>(a));
    EXPECT_EQ(s.fg, -1);
    EXPECT_EQ(s.bg, -1);
    EXPECT_FALSE(s.reverse);
    EXPECT_FALSE(s.blink);
  }
  EXPECT_TRUE(terminalstylefor(0x70).underline) << "a field";
  EXPECT_FALSE(terminalstylefor(0x17).underline) << "the form's texts";
  EXPECT_FALSE(terminalstylefor(0x42).underline) << "the frame";
  EXPECT_TRUE(terminalstylefor(0x0F).bold) << "bright";
  // The same style goes in both times, so it is the theme that decides whether a field is marked.
  EXPECT_EQ(markedstyle(terminalstylefor(0x70), termtheme::classic), std::nullopt);
  const auto active = markedstyle(terminalstylefor(0x70), termtheme::terminal);
  ASSERT_TRUE(active);
  // Marking trades the field's underline for reverse, which leaves underline free to set the
  // cursor's cell apart.
  EXPECT_TRUE(active->reverse && !active->underline);
}

}  // namespace
}  // namespace quintaro
