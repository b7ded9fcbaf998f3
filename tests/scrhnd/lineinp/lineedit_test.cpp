/*
 * Checks the text functions for editing a line, which work on plain strings without form or
 * console. edittext applies one key at a position and gives no result when the key is no edit;
 * splitat, dropfirst and cliptext cut, pad and shorten texts. Their behaviour at the limits
 * matters most: negative positions, positions behind the end and empty texts.
 */
#include "scrhnd/lineinp/lineedit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "keyboard/keyprinter.h"

namespace quintaro {
namespace {

struct editcase {
  const char* label;
  bool insert;
  keyevent key;
  int pos;
  const char* old;
  // nullopt means the key gives no new text, which differs from an empty text: deleting in "" is a
  // valid edit that gives "".
  std::optional<std::string> expected;
};

constexpr keyevent x = keyevent::character('x');
constexpr keyevent del = keyevent::of(keykind::del);

// Positions count from 0. Behind the end a character is preceded by blanks: x at 4 in "ab" gives
// "ab  x". A negative position is refused for characters but harmless for del, which returns the
// text unchanged. The literal with code 255 is split in two, because b and c would otherwise be
// read as further hex digits.
TEST(LineEdit, EditTextFollowsTheModeAndThePosition) {
  const editcase cases[] = {
      {"insert at 0", true, x, 0, "ab", "xab"},
      {"insert at the end", true, x, 2, "ab", "abx"},
      {"insert past the end pads with blanks", true, x, 4, "ab", "ab  x"},
      {"insert into the empty text", true, x, 0, "", "x"},
      {"insert at -1", true, x, -1, "ab", std::nullopt},
      {"overwrite inside", false, x, 1, "abc", "axc"},
      {"overwrite at the end appends", false, x, 3, "abc", "abcx"},
      {"overwrite past the end pads with blanks", false, x, 5, "abc", "abc  x"},
      {"overwrite at -1", false, x, -1, "abc", std::nullopt},
      {"del at 0", false, del, 0, "abc", "bc"},
      {"del on the last character", false, del, 2, "abc", "ab"},
      {"del at the end", false, del, 3, "abc", "abc"},
      {"del past the end", false, del, 7, "abc", "abc"},
      {"del at -1", false, del, -1, "abc", "abc"},
      {"del on the empty text", true, del, 0, "", ""},
      {"del in insert mode", true, del, 1, "abc", "ac"},
      {"other event", true, keyevent::of(keykind::bdel), 0, "abc", std::nullopt},
      {"char with code 0", true, keyevent::character(0), 0, "abc", std::nullopt},
      {"char with code 255", false, keyevent::character(255), 0, "abc",
       "\xff"
       "bc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(edittext(c.insert, c.key, c.pos, c.old), c.expected) << c.label;
}

// When the text is long enough, front and rest together give it back. When it is too short, front
// is padded to the wanted length and rest is empty: 5 on "abc" gives "abc" and two blanks. Only a
// negative position has no result.
TEST(LineEdit, SplitAtCutsOrPads) {
  struct {
    int pos;
    const char* s;
    const char* front;
    const char* rest;
  } const cases[] = {
      {0, "abc", "", "abc"},   {1, "abc", "a", "bc"}, {3, "abc", "abc", ""},
      {5, "abc", "abc  ", ""}, {2, "", "  ", ""},
  };
  for (const auto& c : cases) {
    const auto parts = splitat(c.pos, c.s);
    ASSERT_TRUE(parts) << c.pos << " '" << c.s << "'";
    EXPECT_EQ(parts->front, c.front) << c.pos << " '" << c.s << "'";
    EXPECT_EQ(parts->rest, c.rest) << c.pos << " '" << c.s << "'";
  }
  EXPECT_FALSE(splitat(-1, "abc"));
  EXPECT_FALSE(splitat(-1, ""));
}

// Neither function fails at its limits: dropping from an empty text and clipping to zero or a
// negative length give an empty text.
TEST(LineEdit, DropFirstAndClipText) {
  EXPECT_EQ(dropfirst("abc"), "bc");
  EXPECT_EQ(dropfirst("a"), "");
  EXPECT_EQ(dropfirst(""), "");
  EXPECT_EQ(cliptext(3, "abcd"), "abc");
  EXPECT_EQ(cliptext(3, "abc"), "abc");
  EXPECT_EQ(cliptext(3, ""), "");
  EXPECT_EQ(cliptext(0, "abc"), "");
  EXPECT_EQ(cliptext(-1, "abc"), "");
}

}  // namespace
}  // namespace quintaro
