#include "term/pastereader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quintaro {
namespace {

struct result {
  std::string text;
  bool ended = false;
  std::size_t used = 0;  // bytes taken up to and with the end marker
};

result readpaste(std::string_view body, bool utf8 = true) {
  pastereader r(utf8);
  result out;
  for (char c : body) {
    ++out.used;
    if (r.feed(static_cast<std::uint8_t>(c))) {
      out.ended = true;
      break;
    }
  }
  out.text = r.text();
  return out;
}

TEST(PasteReader, TypesOnlyThePrintableCharacters) {
  struct row {
    std::string_view body;
    std::string text;
  };
  const row rows[] = {
      {"3.14\n\x1b[201~", "3.14"},
      {"1\t2\r3\x1b"
       "4\x7f"
       "5\x01\x1b[201~",
       "12345"},
      {"\x1b[A7\x1b[201~", "[A7"},  // an escape sequence in a paste: only its Esc goes
      // UTF-8: pi and the degree sign have code page 437 forms, the euro
      // sign has none, and the left arrow's form (27) is a control
      {"\xcf\x80 2\xc2\xb0\xe2\x82\xac\xe2\x86\x90!\x1b[201~", "\xe3 2\xf8!"},
      // malformed UTF-8: a lone continuation, a cut character, an overlong form
      {"a\x80"
       "b\xcf"
       "c\xc0\xaf"
       "d\x1b[201~",
       "abcd"},
      // a marker begun but not finished is text, less its Esc
      {"\x1b[20x\x1b[2019\x1b\x1b[201~", "[20x[2019"},
      {"\x1b[201~", ""},
  };
  for (const auto& r : rows) {
    const result got = readpaste(r.body);
    EXPECT_TRUE(got.ended) << testing::PrintToString(std::string(r.body));
    EXPECT_EQ(got.text, r.text) << testing::PrintToString(std::string(r.body));
  }
}

TEST(PasteReader, EndsAtTheFirstMarkerOnly) {
  const std::string_view body = "12\x1b[201~34\x1b[201~";
  const result got = readpaste(body);
  EXPECT_TRUE(got.ended);
  EXPECT_EQ(got.used, 8u);
  EXPECT_EQ(got.text, "12");
}

TEST(PasteReader, WithoutUtf8HighBytesAreThemselves) {
  const result got = readpaste("\xe3\x80\n9\x1b[201~", false);
  EXPECT_EQ(got.text,
            "\xe3\x80"
            "9");
}

TEST(PasteReader, KeepsNoMoreThanTheCap) {
  pastereader r(true);
  for (std::size_t i = 0; i < 3 * pastereader::cap; ++i) EXPECT_FALSE(r.feed('7'));
  EXPECT_EQ(r.text(), std::string(pastereader::cap, '7'));
  for (char c : std::string_view("\x1b[201")) EXPECT_FALSE(r.feed(static_cast<std::uint8_t>(c)));
  EXPECT_TRUE(r.feed('~'));
}

TEST(PasteReader, UnfinishedCharacterBeforeTheMarkerIsDropped) {
  EXPECT_EQ(readpaste("5\xe2\x82\x1b[201~").text, "5");
}

// What the splitter makes of a stream: the bytes for the key parser with
// each paste in its place as <text>, held bytes flushed at the end.
std::string split(std::string_view stream, std::size_t piece = 1) {
  pastesplitter s(true);
  std::string out, pass;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (const auto paste = s.feed(static_cast<std::uint8_t>(stream[i]), pass)) {
      out += pass + "<" + *paste + ">";
      pass.clear();
    }
    if ((i + 1) % piece == 0 || i + 1 == stream.size()) {
      out += pass;
      pass.clear();
    }
  }
  s.flushheld(out);
  if (const auto paste = s.endpaste()) out += "<" + *paste + "...>";
  return out;
}

TEST(PasteSplitter, PastesComeOutInTheirPlace) {
  struct row {
    std::string_view stream, split;
  };
  const row rows[] = {
      {"12", "12"},
      {"a\x1b[200~3.14\n\x1b[201~b", "a<3.14>b"},
      {"\x1b[200~1\x1b[201~\x1b[200~2\x1b[201~", "<1><2>"},
      {"\x1b[200~\x1b[200~x\x1b[201~", "<[200~x>"},  // a start marker inside is text
      // near misses go on to the key parser whole
      {"\x1b[20~\x1b[2;5~\x1b\x1b[A\x1b[2001~", "\x1b[20~\x1b[2;5~\x1b\x1b[A\x1b[2001~"},
      {"\x1b[20", "\x1b[20"},
      {"\x1b[200~12", "<12...>"},  // never ended
  };
  for (const auto& r : rows) {
    EXPECT_EQ(split(r.stream), r.split) << testing::PrintToString(std::string(r.stream));
    EXPECT_EQ(split(r.stream, 3), r.split) << testing::PrintToString(std::string(r.stream));
  }
}

TEST(PasteSplitter, HoldsOnlyWhatMayBeginTheMarker) {
  pastesplitter s(true);
  std::string pass;
  EXPECT_FALSE(s.feed(0x1b, pass));
  EXPECT_TRUE(s.holding());
  EXPECT_EQ(pass, "");
  s.flushheld(pass);
  EXPECT_EQ(pass, "\x1b") << "a lone Esc goes on when its time is up";
  EXPECT_FALSE(s.holding());
  for (char c : std::string_view("\x1b[200~")) s.feed(static_cast<std::uint8_t>(c), pass);
  EXPECT_TRUE(s.inpaste());
  EXPECT_FALSE(s.holding());
  EXPECT_EQ(s.endpaste(), "");
  EXPECT_FALSE(s.inpaste());
  EXPECT_FALSE(s.endpaste());
}

}  // namespace
}  // namespace quintaro
