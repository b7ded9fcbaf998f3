/*
 * Feeds bytes one at a time to utf8decoder and checks the step each returns. A character comes out
 * through value() after done; more means bytes are still awaited, dropped discards the byte, and
 * again gives up the character begun without taking the byte, which the caller must feed once
 * more.
 */
#include "text/utf8decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintaro {
namespace {

using step = utf8decoder::step;

// The steps of a byte string fed from a fresh decoder, and the characters.
struct trace {
  std::vector<step> steps;
  std::u32string chars;
};
trace run(std::string_view in) {
  utf8decoder d;
  trace t;
  for (char c : in) {
    t.steps.push_back(d.feed(static_cast<std::uint8_t>(c)));
    // value() is read only after done, when a character is complete.
    if (t.steps.back() == step::done) t.chars += d.value();
  }
  return t;
}

TEST(Utf8Decoder, WellFormedCharacters) {
  const struct {
    const char* in;
    char32_t want;
  } cases[] = {
      {"a", U'a'},
      {"\xc2\xa0", U'\u00a0'},
      {"\xdf\xbf", U'\u07ff'},
      {"\xe0\xa0\x80", U'\u0800'},
      {"\xe2\x94\x82", U'\u2502'},
      {"\xed\x9f\xbf", U'\ud7ff'},
      {"\xef\xbf\xbf", U'\uffff'},
      {"\xf0\x90\x80\x80", U'\U00010000'},
      {"\xf4\x8f\xbf\xbf", U'\U0010ffff'},
  };
  for (const auto& c : cases) {
    const trace t = run(c.in);
    EXPECT_EQ(t.chars, std::u32string(1, c.want)) << c.in;
    EXPECT_EQ(t.steps.back(), step::done);
    for (std::size_t i = 0; i + 1 < t.steps.size(); ++i) EXPECT_EQ(t.steps[i], step::more);
  }
}

TEST(Utf8Decoder, MalformedFormsGiveNoCharacter) {
  // Bad sequences are caught at the earliest byte: after E0 a second byte below A0 would be
  // overlong, after ED one from A0 up would be a surrogate, after F4 one from 90 up would pass
  // U+10FFFF. run() does not repeat a byte answered with again, so each row has one step per byte.
  const struct {
    const char* name;
    std::string in;
    std::vector<step> want;
  } cases[] = {
      {"lone continuation", "\x80", {step::dropped}},
      {"overlong two bytes", "\xc0\xaf", {step::dropped, step::dropped}},
      {"overlong three bytes", "\xe0\x80", {step::more, step::again}},
      {"surrogate", "\xed\xa0", {step::more, step::again}},
      {"overlong four bytes", "\xf0\x8f", {step::more, step::again}},
      {"above U+10FFFF", "\xf4\x90", {step::more, step::again}},
      {"lead F5", "\xf5", {step::dropped}},
      {"byte FF", "\xff", {step::dropped}},
      {"cut short by ASCII",
       "\xe2\x94"
       "a",
       {step::more, step::more, step::again}},
      {"cut short by a lead byte", "\xc3\xc3", {step::more, step::again}},
  };
  for (const auto& c : cases) {
    const trace t = run(c.in);
    EXPECT_EQ(t.steps, c.want) << c.name;
    EXPECT_TRUE(t.chars.empty()) << c.name;
  }
}

TEST(Utf8Decoder, AgainLeavesItReadyForTheByte) {
  utf8decoder d;
  EXPECT_EQ(d.feed(0xe2), step::more);
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed(0xc3), step::again);
  EXPECT_FALSE(d.pending());
  // The byte just refused, fed a second time, now starts U+00E9.
  EXPECT_EQ(d.feed(0xc3), step::more);
  EXPECT_EQ(d.feed(0xa9), step::done);
  EXPECT_EQ(d.value(), U'\u00e9');
  d.feed(0xe2);
  d.reset();
  EXPECT_FALSE(d.pending());
}

}  // namespace
}  // namespace quintaro
