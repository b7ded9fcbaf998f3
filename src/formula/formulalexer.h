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
  op,       // + - * / ^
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
  explicit lexer(std::string_view s) : s_(s) {}

  token next();

  // Whether the next character, after blanks, is `c`.
  bool nextis(char c) const;

 private:
  token taken(tokenkind kind, std::size_t from) const {
    return {kind, from, s_.substr(from, pos_ - from)};
  }
  token number();

  std::string_view s_;
  std::size_t pos_ = 0;
};

// A bad token as a message names it.
std::string describe(const token& t);

}  // namespace quintaro::formulaparts
