/*
 * Checks the steps that deal with a terminal too small for a form: usedextent measures how far the
 * drawn cells and the cursor reach, fitsin compares that with the terminal, and sizenotice lays
 * out a message naming both sizes. Extents hold rows first, while the message prints columns
 * first.
 */
#include "term/termlayout.h"

#include <gtest/gtest.h>

namespace quintaro {

// GoogleTest finds this by argument-dependent lookup, which does not search an unnamed namespace,
// so it has to stay directly in quintaro.
void PrintTo(const noticeline& l, std::ostream* os) {
  *os << "{" << l.row << ", " << l.col << ", \"" << l.text << "\"}";
}

namespace {

TEST(TermLayoutTest, EmptyScreenNeedsOnlyTheCursor) {
  screen s;
  EXPECT_EQ(usedextent(s, {0, 0}), (extent{1, 1}));
  EXPECT_EQ(usedextent(s, {10, 40}), (extent{11, 41}));
}

TEST(TermLayoutTest, WhatCountsAsUsed) {
  struct row {
    const char* what;
    cell c;
    bool used;
  } rows[] = {
      {"blank grey on black", {' ', 0x07}, false},
      {"blank white on black, a band's", {' ', 0x0F}, true},
      {"blank black on black", {' ', 0x00}, false},
      {"blinking blank on black", {' ', 0x87}, false},
      {"character 0", {0, 0x07}, false},
      {"character 255", {255, 0x07}, false},
      {"blank on blue", {' ', 0x17}, true},
      {"a letter", {'x', 0x07}, true},
      {"a frame corner", {218, 0x07}, true},
      {"a smiley (character 1)", {1, 0x07}, true},
  };
  for (const row& r : rows) {
    screen s;
    s.at(20, 70) = r.c;
    // Cells count from 0, so a used cell at 20,70 gives 21 rows and 71 columns; otherwise the
    // cursor at 0,0 still needs 1 by 1.
    EXPECT_EQ(usedextent(s, {0, 0}), r.used ? (extent{21, 71}) : (extent{1, 1})) << r.what;
  }
}

TEST(TermLayoutTest, FormWindowExtent) {
  screen s;
  for (int r = 2; r <= 20; ++r)
    for (int c = 5; c <= 66; ++c) s.at(r, c) = {' ', 0x1F};
  // Measured from the screen's corner, not the window's: the window is 19 by 62, but its last cell
  // is 20,66.
  EXPECT_EQ(usedextent(s, {3, 6}), (extent{21, 67}));
  EXPECT_TRUE(fitsin({21, 67}, {21, 67}));
  EXPECT_TRUE(fitsin({21, 67}, {24, 80}));
  EXPECT_FALSE(fitsin({21, 67}, {20, 80}));
  EXPECT_FALSE(fitsin({21, 67}, {25, 66}));
}

TEST(TermLayoutTest, NoticeIsCentredAndNamesTheSize) {
  const auto lines = sizenotice({25, 80}, {10, 60});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "The terminal is 60x10; this form needs 80x25");
  EXPECT_EQ(lines[0].row, 4);
  // The text has 44 characters, which puts it at column 8.
  EXPECT_EQ(lines[0].col, (60 - 44) / 2);
}

TEST(TermLayoutTest, NoticeFitsAnySmallTerminal) {
  for (int rows = 0; rows <= 8; ++rows)
    for (int cols = 0; cols <= 45; ++cols) {
      const auto lines = sizenotice({21, 67}, {rows, cols});
      std::string words;
      for (const noticeline& l : lines) {
        EXPECT_GE(l.row, 0) << rows << "x" << cols;
        EXPECT_LT(l.row, rows) << rows << "x" << cols;
        EXPECT_GE(l.col, 0) << rows << "x" << cols;
        EXPECT_LE(l.col + static_cast<int>(l.text.size()), cols) << rows << "x" << cols;
        EXPECT_FALSE(l.text.empty()) << rows << "x" << cols;
        words += l.text + " ";
      }
      if (rows == 0 || cols == 0) {
        EXPECT_TRUE(lines.empty()) << rows << "x" << cols;
      }
      // "terminal", the longest word, needs 8 columns; smaller sizes are held to the bounds above
      // but may lose words.
      if (rows >= 8 && cols >= 8) {
        EXPECT_EQ(words, "The terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
                             "; this form needs 67x21 ")
            << rows << "x" << cols;
      }
    }
}

TEST(TermLayoutTest, NoticeWrapsAtBlanks) {
  const auto lines = sizenotice({25, 80}, {5, 16});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (noticeline{1, 0, "The terminal is"}));
  EXPECT_EQ(lines[1], (noticeline{2, 0, "16x5; this form"}));
  // These 11 characters leave 5 of the 16 columns, halved and rounded down to 2.
  EXPECT_EQ(lines[2], (noticeline{3, 2, "needs 80x25"}));
}

}  // namespace
}  // namespace quintaro
