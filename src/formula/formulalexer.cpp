#include "formula/formulalexer.h"

#include <cstdio>

#include "text/cp437.h"
#include "text/utf8text.h"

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
  if (c == '\'') {
    const std::size_t close = s_.find('\'', pos_ + 1);
    if (close == std::string_view::npos) return {tokenkind::bad, t.at, "text not closed"};
    pos_ = close + 1;
    return {tokenkind::text, t.at, s_.substr(t.at + 1, close - t.at - 1)};
  }
  ++pos_;
  switch (c) {
    case ':':
      return taken(tokenkind::colon, t.at);
    case '&':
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
      return badcharacter(t.at);
  }
}

token lexer::badcharacter(std::size_t from) {
  if (utf8_)
    if (const auto ch = decodeutf8(s_, from)) pos_ = from + ch->size;
  return taken(tokenkind::bad, from);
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

std::string describe(const token& t, bool utf8) {
  const auto c = static_cast<unsigned char>(t.text.empty() ? 0 : t.text.front());
  const auto decoded = utf8 && c >= 128 ? decodeutf8(t.text, 0) : std::nullopt;
  // The lexer's own words ("name not closed") stand as they are.
  if (t.text.size() != 1 && !(decoded && decoded->size == t.text.size()))
    return std::string(t.text);
  if (c > 32 && c < 127) return std::string("unexpected character '") + t.text.front() + "'";
  if (utf8 && c >= 128 && !decoded)
    return "unexpected byte " + std::to_string(c) + ", which is not UTF-8";
  const char32_t ch = decoded ? decoded->ch : c >= 128 ? cp437tounicode(c) : c;
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  std::string out = std::string("unexpected character ") + name;
  // A control (C0, DEL, C1) is named by its number alone; so is every
  // character of a form, whose messages hold printable ASCII only.
  if (!utf8 || ch < 32 || (ch >= 127 && ch < 160)) return out;
  out += " '";
  appendutf8(ch, out);
  return out + "'";
}

}  // namespace quintaro::formulaparts
