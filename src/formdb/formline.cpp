#include "formdb/formline.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "text/quoted.h"

namespace quintaro {

namespace {

// A record of the kind whose keyword is `name`, with its arguments still unread.
template <std::size_t... index>
std::optional<rec::anykind> kindof(std::string_view name, std::index_sequence<index...>) {
  std::optional<rec::anykind> kind;
  (void)((std::variant_alternative_t<index, rec::anykind>::keyword == name &&
          (kind.emplace(std::in_place_index<index>), true)) ||
         ...);
  return kind;
}

std::optional<rec::anykind> kindof(std::string_view name) {
  return kindof(name, std::make_index_sequence<std::variant_size_v<rec::anykind>>{});
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// One line, read left to right once. Every reader either advances past what
// it read or leaves a message in error_ and gives false; nothing backtracks,
// so the time is linear in the line. Nesting is bounded by maxscreennesting.
class lineparser {
 public:
  explicit lineparser(std::string_view line) : s_(line) {}

  std::variant<rec::record, std::string> parse() {
    if (s_.empty()) return std::string("empty line");
    rec::record r;
    if (!record(r, 0)) return std::move(error_);
    return r;
  }

 private:
  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The name runs to the first comma, parenthesis or closing square bracket.
  // A top-level kind without arguments ignores the rest of its line; a nested
  // one leaves its terminator to the enclosing record.
  bool record(rec::record& out, int depth) {
    std::size_t end = pos_;
    // A loop, not find_first_of: that looks each character up in the set.
    while (end < s_.size() && s_[end] != ',' && s_[end] != '(' && s_[end] != ')' && s_[end] != ']')
      ++end;
    const std::string_view name = s_.substr(pos_, end - pos_);
    auto kind = kindof(name);
    if (!kind) return unknown(name);
    pos_ = end;
    if (!std::visit([&](auto& r) { return arguments(r, name, depth); }, *kind)) return false;
    out.kind = std::move(*kind);
    return true;
  }

  // The arguments of each kind, after its name. A kind without arguments
  // takes none, not even an opening parenthesis.
  bool arguments(rec::insmode&, std::string_view, int) { return true; }
  bool arguments(rec::notopline&, std::string_view, int) { return true; }
  bool arguments(rec::lineinpflag&, std::string_view, int) { return true; }
  bool arguments(rec::actfield& r, std::string_view name, int) {
    return open(name) && string(r.name, "the name", true);
  }
  bool arguments(rec::screen& r, std::string_view name, int depth) {
    if (!open(name) || !string(r.name, "the name", false)) return false;
    if (depth >= maxscreennesting)
      return fail("screen records nested deeper than " + std::to_string(maxscreennesting));
    rec::record inner;
    if (!record(inner, depth + 1)) return false;
    if (!close("the record", true)) return false;
    r.nested = std::make_shared<const rec::record>(std::move(inner));
    return true;
  }
  bool arguments(rec::value& r, std::string_view name, int) {
    return open(name) && string(r.name, "the name", false) && string(r.text, "the text", true);
  }
  bool arguments(rec::field& r, std::string_view name, int) {
    return open(name) && string(r.name, "the name", false) && type(r.type) &&
           integer(r.row, "the row", false) && integer(r.col, "the column", false) &&
           integer(r.length, "the length", true);
  }
  bool arguments(rec::txtfield& r, std::string_view name, int) {
    return open(name) && integer(r.row, "the row", false) && integer(r.col, "the column", false) &&
           integer(r.length, "the length", false) && string(r.text, "the text", true);
  }
  bool arguments(rec::windowsize& r, std::string_view name, int) {
    return open(name) && integer(r.rows, "the rows", false) && integer(r.cols, "the columns", true);
  }
  bool arguments(rec::windowstart& r, std::string_view name, int) {
    return open(name) && integer(r.row, "the row", false) && integer(r.col, "the column", true);
  }
  bool arguments(rec::mycursord& r, std::string_view name, int) {
    return open(name) && integer(r.row, "the row", false) && integer(r.col, "the column", true);
  }
  bool arguments(rec::lineinpstate& r, std::string_view name, int) {
    return open(name) && string(r.text, "the text", false) && integer(r.col, "the column", true);
  }
  bool arguments(rec::formula& r, std::string_view name, int) {
    return nameandtext(r, r.name, r.text, name, "the formula");
  }
  bool arguments(rec::format& r, std::string_view name, int) {
    return nameandtext(r, r.name, r.text, name, "the format");
  }
  bool arguments(rec::constant& r, std::string_view name, int) {
    return nameandtext(r, r.name, r.text, name, "the expression");
  }
  bool arguments(rec::notab& r, std::string_view name, int) {
    return open(name) && string(r.name, "the name", true);
  }
  // A name and a text, with the places of both.
  bool nameandtext(rec::placed& r, std::string& out, std::string& text, std::string_view name,
                   std::string_view what) {
    if (!open(name)) return false;
    r.namecolumn = column();
    if (!string(out, "the name", false)) return false;
    r.textcolumn = column();
    return string(text, what, true, &r.escapes);
  }

  // The parenthesis that opens a record's arguments.
  bool open(std::string_view name) {
    if (!at('(')) return fail("expected '(' after " + std::string(name));
    ++pos_;
    return true;
  }

  bool unknown(std::string_view name) {
    if (name.empty()) return fail("expected a record name");
    if (name == "\x1a") return fail("end-of-file character (26) on a line of its own");
    const std::string_view bare = trimmed(name);
    if (kindof(bare)) {
      if (name.front() == ' ') return fail("blank before the record name " + std::string(bare));
      return fail("blank after the record name " + std::string(bare));
    }
    return fail("unknown record name " + quoted(name));
  }

  // The comma after an argument, or the closing parenthesis after the last.
  bool close(std::string_view what, bool last) {
    const char want = last ? ')' : ',';
    if (!at(want)) return fail(std::string("expected '") + want + "' after " + std::string(what));
    ++pos_;
    return true;
  }

  // The line's column (from 1) of the first character inside a string that
  // starts here.
  int column() const { return static_cast<int>(std::min<std::size_t>(pos_ + 2, 32767)); }

  // `escapes`, when given, gets the place of every character written as two.
  bool string(std::string& out, std::string_view what, bool last,
              std::vector<std::uint16_t>* escapes = nullptr) {
    if (at(' ')) return fail("blank before " + std::string(what));
    if (!at('"')) return fail("expected a string in double quotes for " + std::string(what));
    ++pos_;
    // Most strings hold no escape: taken whole, with one look at each
    // character.
    std::size_t plain = pos_;
    while (plain < s_.size() && s_[plain] != '"' && s_[plain] != '\\' && s_[plain] != '\0') ++plain;
    if (plain < s_.size() && s_[plain] == '"') {
      out.append(s_, pos_, plain - pos_);
      pos_ = plain + 1;
      return close(what, last);
    }
    // Sized before it is filled, so that a huge text is held once, not
    // once and a half while it grows.
    std::size_t end = pos_;
    while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
    out.reserve(std::min(end, s_.size()) - pos_);
    for (;;) {
      // A run of plain characters at once, not one append each.
      std::size_t run = pos_;
      while (run < s_.size() && s_[run] != '"' && s_[run] != '\\' && s_[run] != '\0') ++run;
      out.append(s_, pos_, run - pos_);
      pos_ = run;
      if (pos_ >= s_.size()) return fail(std::string(what) + " is not closed on its line");
      const char c = s_[pos_++];
      if (c == '"') break;
      if (c == '\0') return fail("character 0 in " + std::string(what));
      if (c == '\\' && pos_ < s_.size()) {
        const char next = s_[pos_];
        if (next == 'n' || next == '\\' || next == '"') {
          if (escapes && out.size() <= UINT16_MAX)
            escapes->push_back(static_cast<std::uint16_t>(out.size()));
          out += next == 'n' ? '\n' : next;
          ++pos_;
          continue;
        }
      }
      out += c;
    }
    return close(what, last);
  }

  bool type(fieldtype& out) {
    if (at(' ')) return fail("blank before the type");
    const std::size_t end = std::min(s_.find_first_of(",)", pos_), s_.size());
    const std::string_view word = s_.substr(pos_, end - pos_);
    if (word == "int") {
      out = fieldtype::int_;
    } else if (word == "str") {
      out = fieldtype::str;
    } else if (word == "real") {
      out = fieldtype::real;
    } else {
      const std::string_view bare = trimmed(word);
      if (bare == "int" || bare == "str" || bare == "real") return fail("blank after the type");
      return fail("expected int, str or real for the type");
    }
    pos_ = end;
    return close("the type", false);
  }

  bool integer(std::int16_t& out, std::string_view what, bool last) {
    while (at(' ')) ++pos_;
    const bool negative = at('-');
    if (negative) ++pos_;
    if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') {
      if (negative && at(' ')) return fail("blank after the minus sign of " + std::string(what));
      if (!negative && at('+')) return fail("plus sign before " + std::string(what));
      return fail("expected a number for " + std::string(what));
    }
    constexpr int limit = 32767;
    int magnitude = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      // Saturate above the limit so a long run of digits cannot overflow.
      if (magnitude <= limit) magnitude = magnitude * 10 + (s_[pos_] - '0');
      ++pos_;
    }
    if (magnitude > limit) return fail(std::string(what) + " is beyond 32767 in magnitude");
    out = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
    return close(what, last);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::variant<rec::record, std::string> parseformline(std::string_view line) {
  return lineparser(line).parse();
}

}  // namespace quintaro
