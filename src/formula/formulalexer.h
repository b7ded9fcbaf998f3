#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The formula's text cut into tokens, one at a time.
namespace quintaro::formulaparts {

inline bool isdigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool wordstart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool wordchar(char c) {
  return wordstart(c) || isdigit(c);
}

enum class tokenkind : std::uint8_t {
  end,
  number,
  word,
  quoted,
  text,     // a 'literal', without its quotes
  op,       // + - * / ^ &
  colon,    // between a range's ends
  compare,  // = <> < <= > >=
  open,
  close,
  comma,
  bad
};

struct token {
  tokenkind kind = tokenkind::end;
  std::size_t at = 0;
  std::string_view text;  // the characters; a quoted name without its quotes
};

class lexer {
 public:
  // `utf8`: the text is UTF-8 (from the command line), not a form's code
  // page 437, so a character beyond ASCII is one bad token of its bytes.
  explicit lexer(std::string_view s, bool utf8 = false) : s_(s), utf8_(utf8) {}

  token next();

  // Whether the next character, after blanks, is `c`.
  bool nextis(char c) const;

 private:
  token taken(tokenkind kind, std::size_t from) const {
    return {kind, from, s_.substr(from, pos_ - from)};
  }
  token number();
  token badcharacter(std::size_t from);

  std::string_view s_;
  std::size_t pos_ = 0;
  bool utf8_ = false;
};

// A bad token as a message names it: a character as U+XXXX, with its glyph
// in UTF-8 text ("unexpected character U+03C0 'π'", none for a control), a
// code page 437 byte by its code point alone (a form's messages are ASCII);
// a byte that is no UTF-8 by its value.
std::string describe(const token& t, bool utf8 = false);

}  // namespace quintaro::formulaparts
