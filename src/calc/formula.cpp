#include "calc/formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "calc/parsereal.h"
#include "numbers/reals.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

struct function {
  std::string_view name;
  formulaop op;
};

constexpr std::array<function, 11> functions = {{
    {"sqrt", formulaop::sqrt},
    {"abs", formulaop::abs},
    {"exp", formulaop::exp},
    {"ln", formulaop::ln},
    {"log", formulaop::log},
    {"sin", formulaop::sin},
    {"cos", formulaop::cos},
    {"tan", formulaop::tan},
    {"atan", formulaop::atan},
    {"rad", formulaop::rad},
    {"deg", formulaop::deg},
}};

bool isdigit(char c) {
  return c >= '0' && c <= '9';
}

bool wordstart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool wordchar(char c) {
  return wordstart(c) || isdigit(c);
}

enum class tokenkind : std::uint8_t { end, number, word, quoted, op, open, close, comma, bad };

struct token {
  tokenkind kind = tokenkind::end;
  std::size_t at = 0;
  std::string_view text;  // the characters; a quoted name without its quotes
  char op = 0;            // + - * / ^
};

class lexer {
 public:
  explicit lexer(std::string_view s) : s_(s) {}

  token next() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    token t;
    t.at = pos_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (isdigit(c) || (c == '.' && pos_ + 1 < s_.size() && isdigit(s_[pos_ + 1]))) return number();
    if (wordstart(c)) {
      const std::size_t from = pos_;
      while (pos_ < s_.size() && wordchar(s_[pos_])) ++pos_;
      return {tokenkind::word, from, s_.substr(from, pos_ - from)};
    }
    if (c == '"') {
      const std::size_t close = s_.find('"', pos_ + 1);
      if (close == std::string_view::npos) {
        t.kind = tokenkind::bad;
        t.text = "name not closed";
        return t;
      }
      t.kind = tokenkind::quoted;
      t.text = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return t;
    }
    ++pos_;
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
        t.kind = tokenkind::op;
        t.op = c;
        return t;
      case '(':
        t.kind = tokenkind::open;
        return t;
      case ')':
        t.kind = tokenkind::close;
        return t;
      case ',':
        t.kind = tokenkind::comma;
        return t;
      default:
        t.kind = tokenkind::bad;
        t.text = s_.substr(t.at, 1);
        return t;
    }
  }

  // Whether the next character, after blanks, is `c`.
  bool nextis(char c) const {
    std::size_t p = pos_;
    while (p < s_.size() && s_[p] == ' ') ++p;
    return p < s_.size() && s_[p] == c;
  }

 private:
  // Digits with at most one point, then an exponent only when digits follow
  // its letter (and sign): the text that parsereal reads to the same double.
  token number() {
    const std::size_t from = pos_;
    while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      std::size_t p = pos_ + 1;
      if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
      if (p < s_.size() && isdigit(s_[p])) {
        while (p < s_.size() && isdigit(s_[p])) ++p;
        pos_ = p;
      }
    }
    return {tokenkind::number, from, s_.substr(from, pos_ - from)};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

std::string describe(const token& t) {
  if (t.kind != tokenkind::bad) return {};
  if (t.text.size() != 1) return std::string(t.text);
  const auto c = static_cast<unsigned char>(t.text.front());
  if (c > 32 && c < 127) return std::string("unexpected character '") + t.text.front() + "'";
  return "unexpected character " + std::to_string(c);
}

// Recursive descent, one token ahead, emitting postfix steps as it goes:
//   sum     = product { ("+" | "-") product }
//   product = signed { ("*" | "/") signed }
//   signed  = "-" signed | power
//   power   = primary [ "^" signed ]          (so ^ groups to the right)
//   primary = number | name | "pi" | function "(" sum ")" | "(" sum ")"
// Every rule gives false once error_ is set; nesting is capped by depth_.
class compiler {
 public:
  explicit compiler(std::string_view text) : lex_(text) {}

  std::variant<compiledformula, formulaerror> run() {
    advance();
    if (tok_.kind == tokenkind::end) return formulaerror{tok_.at, "the formula is empty"};
    if (sum() && tok_.kind != tokenkind::end) {
      if (tok_.kind == tokenkind::close)
        fail("')' without its '('");
      else
        unexpected("expected an operator");
    }
    if (error_) return std::move(*error_);
    return std::move(out_);
  }

 private:
  void advance() { tok_ = lex_.next(); }

  bool fail(std::string reason) { return fail(tok_.at, std::move(reason)); }
  bool fail(std::size_t at, std::string reason) {
    if (!error_) error_ = formulaerror{at, std::move(reason)};
    return false;
  }
  // The token is not what `expected` says; a bad character names itself.
  bool unexpected(std::string expected) {
    if (tok_.kind == tokenkind::bad) return fail(describe(tok_));
    return fail(std::move(expected));
  }

  void emit(formulaop op, std::uint32_t arg = 0) {
    out_.steps.push_back({op, arg});
    switch (op) {
      case formulaop::number:
      case formulaop::name:
        out_.stackdepth = std::max(out_.stackdepth, ++height_);
        break;
      case formulaop::add:
      case formulaop::subtract:
      case formulaop::multiply:
      case formulaop::divide:
      case formulaop::power:
        --height_;
        break;
      default:
        break;
    }
  }

  bool enter() {
    if (++depth_ > maxformuladepth)
      return fail("nested deeper than " + std::to_string(maxformuladepth));
    return true;
  }

  // One level of operators that group to the left, over the level `next`.
  template <bool (compiler::*next)()>
  bool leftgrouped(char first, formulaop firstop, char second, formulaop secondop) {
    if (!(this->*next)()) return false;
    while (tok_.kind == tokenkind::op && (tok_.op == first || tok_.op == second)) {
      const formulaop op = tok_.op == first ? firstop : secondop;
      advance();
      if (!(this->*next)()) return false;
      emit(op);
    }
    return true;
  }

  bool sum() {
    return leftgrouped<&compiler::product>('+', formulaop::add, '-', formulaop::subtract);
  }

  bool product() {
    return leftgrouped<&compiler::signedterm>('*', formulaop::multiply, '/', formulaop::divide);
  }

  bool signedterm() {
    if (tok_.kind == tokenkind::op && tok_.op == '-') {
      if (!enter()) return false;
      advance();
      if (!signedterm()) return false;
      emit(formulaop::negate);
      --depth_;
      return true;
    }
    return power();
  }

  bool power() {
    if (!primary()) return false;
    if (tok_.kind != tokenkind::op || tok_.op != '^') return true;
    if (!enter()) return false;
    advance();
    if (!signedterm()) return false;
    emit(formulaop::power);
    --depth_;
    return true;
  }

  bool primary() {
    switch (tok_.kind) {
      case tokenkind::number: {
        // Always read: the lexer takes only texts that parsereal reads.
        out_.numbers.push_back(parsereal(tok_.text).value_or(0.0));
        emit(formulaop::number, static_cast<std::uint32_t>(out_.numbers.size() - 1));
        advance();
        return true;
      }
      case tokenkind::word:
        if (lex_.nextis('(')) return call();
        if (tok_.text == "pi") {
          out_.numbers.push_back(std::numbers::pi);
          emit(formulaop::number, static_cast<std::uint32_t>(out_.numbers.size() - 1));
          advance();
          return true;
        }
        for (const function& f : functions)
          if (f.name == tok_.text) return fail("expected '(' after " + std::string(f.name));
        return name();
      case tokenkind::quoted:
        if (tok_.text.empty()) return fail("empty name");
        return name();
      case tokenkind::open: {
        if (!enter()) return false;
        advance();
        if (!sum()) return false;
        if (tok_.kind != tokenkind::close) {
          if (tok_.kind == tokenkind::end) return fail("expected ')'");
          return unexpected("expected an operator or ')'");
        }
        advance();
        --depth_;
        return true;
      }
      case tokenkind::end:
        return fail("expected a number, a name or '(' at the end");
      default:
        return unexpected("expected a number, a name or '('");
    }
  }

  bool name() {
    std::uint32_t index = 0;
    while (index < out_.names.size() && out_.names[index].name != tok_.text) ++index;
    if (index == out_.names.size()) out_.names.push_back({std::string(tok_.text), tok_.at});
    emit(formulaop::name, index);
    advance();
    return true;
  }

  bool call() {
    const token fn = tok_;
    const auto f = std::find_if(functions.begin(), functions.end(),
                                [&](const function& g) { return g.name == fn.text; });
    if (f == functions.end()) return fail("unknown function " + std::string(fn.text));
    if (!enter()) return false;
    advance();  // the name
    advance();  // its parenthesis
    const std::string arity = std::string(fn.text) + " takes one argument";
    if (tok_.kind == tokenkind::close) return fail(fn.at, arity);
    if (!sum()) return false;
    if (tok_.kind == tokenkind::comma) return fail(fn.at, arity);
    if (tok_.kind != tokenkind::close) {
      if (tok_.kind == tokenkind::end) return fail("expected ')'");
      return unexpected("expected an operator or ')'");
    }
    advance();
    emit(f->op);
    --depth_;
    return true;
  }

  lexer lex_;
  token tok_;
  compiledformula out_;
  std::size_t height_ = 0;
  int depth_ = 0;
  std::optional<formulaerror> error_;
};

bool iszero(double x) noexcept {
  return real::equal(x, 0.0);
}

// Below this every double is an integer.
constexpr double exactintegers = 9007199254740992.0;  // 2^53

// x ^ y. An integer exponent multiplies (or divides) the base by itself, so
// small powers are exact and a negative base works; any other exponent needs
// a base of at least 0 and goes through the logarithm.
std::optional<double> power(double x, double y) {
  if (real::less(real::abs(y), exactintegers) && std::trunc(y) == y) {
    auto n = static_cast<std::uint64_t>(real::abs(y));
    double result = 1.0;
    double base = x;
    // The base is squared only while bits of n remain, so no square is
    // formed beyond the power itself.
    for (;;) {
      if ((n & 1) != 0) result = real::multiply(result, base);
      n >>= 1;
      if (n == 0) break;
      base = real::multiply(base, base);
    }
    if (!real::less(y, 0.0)) return result;
    if (iszero(result)) return std::nullopt;
    return real::divide(1.0, result);
  }
  if (iszero(x)) return real::less(0.0, y) ? std::optional(0.0) : std::nullopt;
  if (real::less(x, 0.0)) return std::nullopt;
  return real::exp(real::multiply(real::ln(x), y));
}

}  // namespace

std::variant<compiledformula, formulaerror> compileformula(std::string_view text) {
  if (text.size() > maxformulalength)
    return formulaerror{maxformulalength, "the formula is longer than " +
                                              std::to_string(maxformulalength) + " characters"};
  return compiler(text).run();
}

std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack) {
  std::size_t top = 0;  // the numbers on the stack
  for (const formulastep& s : f.steps) {
    if (s.op == formulaop::number) {
      stack[top++] = f.numbers[s.arg];
      continue;
    }
    if (s.op == formulaop::name) {
      stack[top++] = values[s.arg];
      continue;
    }
    double& x = stack[top - 1];  // the top: a function's operand, or an operator's right one
    if (s.op == formulaop::negate) {
      x = -x;
      continue;
    }
    if (s.op <= formulaop::power) {
      const double y = stack[--top];
      double& a = stack[top - 1];
      switch (s.op) {
        case formulaop::add:
          a = real::add(a, y);
          break;
        case formulaop::subtract:
          a = real::subtract(a, y);
          break;
        case formulaop::multiply:
          a = real::multiply(a, y);
          break;
        case formulaop::divide:
          if (iszero(y)) return std::nullopt;
          a = real::divide(a, y);
          break;
        default: {
          const auto r = power(a, y);
          if (!r) return std::nullopt;
          a = *r;
          break;
        }
      }
      continue;
    }
    switch (s.op) {
      case formulaop::sqrt:
        if (real::less(x, 0.0)) return std::nullopt;
        x = real::sqrt(x);
        break;
      case formulaop::abs:
        x = real::abs(x);
        break;
      case formulaop::exp:
        x = real::exp(x);
        break;
      case formulaop::ln:
        if (!real::less(0.0, x)) return std::nullopt;
        x = real::ln(x);
        break;
      case formulaop::log:
        if (!real::less(0.0, x)) return std::nullopt;
        x = real::log10(x);
        break;
      case formulaop::sin:
        x = real::sin(x);
        break;
      case formulaop::cos:
        x = real::cos(x);
        break;
      case formulaop::tan:
        x = real::tan(x);
        break;
      case formulaop::atan:
        x = real::arctan(x);
        break;
      case formulaop::rad:
        // As the calculator turns degrees into radians: the product first.
        x = real::divide(real::multiply(x, std::numbers::pi), real::fromint(180));
        break;
      default:  // deg
        x = real::divide(real::multiply(x, real::fromint(180)), std::numbers::pi);
        break;
    }
  }
  return stack[0];
}

std::string formulanametext(std::string_view name) {
  const bool plain = !name.empty() && wordstart(name.front()) &&
                     std::all_of(name.begin(), name.end(), wordchar) && name != "pi" &&
                     std::none_of(functions.begin(), functions.end(),
                                  [&](const function& f) { return f.name == name; });
  if (plain) return std::string(name);
  return quoted(name);
}

}  // namespace quintaro
