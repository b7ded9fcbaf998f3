/*
 * Checks the UTF-8 functions that work on a whole string: ismultibyteutf8 judges a text,
 * decodeutf8 reads the character at an offset, and asciiend finds where plain ASCII stops.
 * decodeutf8 is held against the streaming utf8decoder, so the two must accept the same sequences.
 */
#include "text/utf8text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8decoder.h"

namespace quintaro {
namespace {

// True needs both valid UTF-8 throughout and a character beyond ASCII: "abc" is valid but false,
// and C2 B0 followed by a stray 80 is false despite its good start.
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

// The streaming decoder's answer for the character at the start of `s`.
std::optional<utf8char> streamed(std::string_view s) {
  utf8decoder d;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto step = d.feed(static_cast<std::uint8_t>(s[i]));
    if (step == utf8decoder::step::done) return utf8char{d.value(), i + 1};
    if (step != utf8decoder::step::more) return std::nullopt;
  }
  return std::nullopt;
}

TEST(Utf8Text, DecodingAgreesWithTheStreamingDecoder) {
  // Every lead byte, then the bytes at the edges of the continuation ranges
  // (overlong forms, surrogates, past U+10FFFF) and sequences cut short.
  const std::uint8_t edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
  for (int lead = 0; lead < 256; ++lead)
    for (const std::uint8_t b1 : edges)
      for (const std::uint8_t b2 : edges)
        for (const std::uint8_t b3 : edges)
          for (std::size_t size = 1; size <= 4; ++size) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(b1),
                                  static_cast<char>(b2), static_cast<char>(b3)};
            // The leading "x" puts the character at offset 1, so a decoder that ignored its offset
            // would fail.
            const std::string text = "x" + std::string(bytes, size);
            const auto got = decodeutf8(text, 1);
            const auto want = streamed(std::string_view(text).substr(1));
            ASSERT_EQ(got.has_value(), want.has_value()) << lead << " " << size;
            if (got) {
              EXPECT_EQ(got->ch, want->ch) << lead;
              // Bytes after the character must not count: lead 0x41 gives size 1 even when four
              // bytes are there.
              EXPECT_EQ(got->size, want->size) << lead;
            }
          }
}

TEST(Utf8Text, AsciiEndsAtTheFirstByteBeyondAscii) {
  // Lengths around the eight-byte steps, the byte beyond ASCII everywhere.
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_EQ(asciiend(ascii, 0), length);
    // Each start shifts where the eight-byte steps begin; start == length leaves nothing to scan
    // and must give length.
    for (std::size_t start = 0; start <= length; ++start) {
      EXPECT_EQ(asciiend(ascii, start), length);
      // The high byte is placed from start onwards, in turn at each place of a step and in the
      // remainder after the last full one.
      for (std::size_t high = start; high < length; ++high) {
        std::string text = ascii;
        text[high] = '\x80';
        EXPECT_EQ(asciiend(text, start), high) << length << " " << start << " " << high;
      }
    }
  }
}

}  // namespace
}  // namespace quintaro
