#include "formula/formulalexer.h"

namespace quintaro::formulaparts {

token lexer::next() {
  while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  token t;
  t.at = pos_;
  if (pos_ >= s_.size()) return t;
  const char c = s_[pos_];
  if (isdigit(c) || (c == '.' && pos_ + 1 < s_.size() && isdigit(s_[pos_ + 1]))) return number();
  if (wordstart(c)) {
    while (pos_ < s_.size() && wordchar(s_[pos_])) ++pos_;
    return taken(tokenkind::word, t.at);
  }
  if (c == '"') {
    const std::size_t close = s_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return {tokenkind::bad, t.at, "name not closed"};
    pos_ = close + 1;
    return {tokenkind::quoted, t.at, s_.substr(t.at + 1, close - t.at - 1)};
  }
  ++pos_;
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
      return taken(tokenkind::op, t.at);
    case '=':
      return taken(tokenkind::compare, t.at);
    case '<':
      if (pos_ < s_.size() && (s_[pos_] == '=' || s_[pos_] == '>')) ++pos_;
      return taken(tokenkind::compare, t.at);
    case '>':
      if (pos_ < s_.size() && s_[pos_] == '=') ++pos_;
      return taken(tokenkind::compare, t.at);
    case '(':
      return taken(tokenkind::open, t.at);
    case ')':
      return taken(tokenkind::close, t.at);
    case ',':
      return taken(tokenkind::comma, t.at);
    default:
      return taken(tokenkind::bad, t.at);
  }
}

bool lexer::nextis(char c) const {
  std::size_t p = pos_;
  while (p < s_.size() && s_[p] == ' ') ++p;
  return p < s_.size() && s_[p] == c;
}

// The longest text that a typed number's reading takes, its sign aside:
// digits with at most one point, then a letter E with its sign and
// digits, if any, so that '1e' is 1 here as when typed.
token lexer::number() {
  const std::size_t from = pos_;
  while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
  if (pos_ < s_.size() && s_[pos_] == '.') {
    ++pos_;
    while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
  }
  if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
    while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
  }
  return taken(tokenkind::number, from);
}

std::string describe(const token& t) {
  if (t.text.size() != 1) return std::string(t.text);
  const auto c = static_cast<unsigned char>(t.text.front());
  if (c > 32 && c < 127) return std::string("unexpected character '") + t.text.front() + "'";
  return "unexpected character " + std::to_string(c);
}

}  // namespace quintaro::formulaparts
