/*
 * Turns the text of a formula into postfix steps and runs them on a stack of doubles. The compiler
 * pulls tokens from the lexer and emits steps as it descends the grammar, collecting the
 * constants, the distinct names and the greatest stack height on the way; the first error ends the
 * work and is returned with its position. runformula then needs one value for each name, in the
 * order of the collected names, and a stack with room for that height. The compiled formula holds
 * copies of its names, so it may outlive the text and be run again with other values.
 */
#include "calc/formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "calc/formulamath.h"
#include "calc/parsereal.h"
#include "numbers/reals.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

// Stands for no upper limit on the arguments. arity must test for it before it uses `most` as an
// index.
constexpr std::size_t many = std::numeric_limits<std::size_t>::max();

struct function {
  std::string_view name;
  formulaop op;                     // for `if`, its first jump
  std::size_t least = 1, most = 1;  // arguments
  // The first eleven were the language's words from the start; the names
  // added later may still name a field wherever no '(' follows them.
  bool reserved = false;
};

// The argument limits are checked while compiling, so the runner can rely on them. A limit above
// three, other than `many`, also needs another word in arity's `counts`.
constexpr std::array<function, 20> functions = {{
    {"sqrt", formulaop::sqrt, 1, 1, true},
    {"abs", formulaop::abs, 1, 1, true},
    {"exp", formulaop::exp, 1, 1, true},
    {"ln", formulaop::ln, 1, 1, true},
    {"log", formulaop::log, 1, 1, true},
    {"sin", formulaop::sin, 1, 1, true},
    {"cos", formulaop::cos, 1, 1, true},
    {"tan", formulaop::tan, 1, 1, true},
    {"atan", formulaop::atan, 1, 1, true},
    {"rad", formulaop::rad, 1, 1, true},
    {"deg", formulaop::deg, 1, 1, true},
    {"asin", formulaop::asin},
    {"acos", formulaop::acos},
    {"round", formulaop::round, 1, 2},
    {"floor", formulaop::floor},
    {"ceil", formulaop::ceil},
    {"min", formulaop::min, 1, many},
    {"max", formulaop::max, 1, many},
    {"mod", formulaop::mod, 2, 2},
    {"if", formulaop::jumpifzero, 3, 3},
}};

// Case-sensitive: Sqrt is not a function here. The pointer is into the constant table, so it stays
// valid.
const function* functionnamed(std::string_view name) {
  const auto f = std::find_if(functions.begin(), functions.end(),
                              [&](const function& g) { return g.name == name; });
  return f == functions.end() ? nullptr : &*f;
}

// "if takes three arguments", "round takes one or two arguments".
std::string arity(const function& f) {
  static constexpr std::array<const char*, 4> counts = {"", "one", "two", "three"};
  std::string out = std::string(f.name) + " takes ";
  if (f.most == many) return out + counts[f.least] + " or more arguments";
  out += counts[f.least];
  if (f.most != f.least) out += std::string(" or ") + counts[f.most];
  return out + (f.most == 1 ? " argument" : " arguments");
}

// Plain ASCII ranges, so neither the locale nor a negative char matters.
bool isdigit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII letters only; a field name with any other letter has to be written in quotes.
bool wordstart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool wordchar(char c) {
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

// The text is a view into the formula, except for an unclosed quote, where it is the error message
// itself.
struct token {
  tokenkind kind = tokenkind::end;
  // Counted from 0 in the formula's text; for a quoted name it is the opening quote, and at the
  // end it is the length of the text.
  std::size_t at = 0;
  std::string_view text;  // the characters; a quoted name without its quotes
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
    // A point starts a number only when a digit follows, so .5 is a number and a lone point is a
    // bad token.
    if (isdigit(c) || (c == '.' && pos_ + 1 < s_.size() && isdigit(s_[pos_ + 1]))) return number();
    if (wordstart(c)) {
      while (pos_ < s_.size() && wordchar(s_[pos_])) ++pos_;
      return taken(tokenkind::word, t.at);
    }
    if (c == '"') {
      const std::size_t close = s_.find('"', pos_ + 1);
      // A message longer than one character is how describe tells this case from a single bad
      // character.
      if (close == std::string_view::npos) return {tokenkind::bad, t.at, "name not closed"};
      pos_ = close + 1;
      return {tokenkind::quoted, t.at, s_.substr(t.at + 1, close - t.at - 1)};
    }
    // The character is consumed before the switch, so that the two-character comparisons can look
    // at the one after it.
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

  // Whether the next character, after blanks, is `c`.
  bool nextis(char c) const {
    std::size_t p = pos_;
    while (p < s_.size() && s_[p] == ' ') ++p;
    return p < s_.size() && s_[p] == c;
  }

 private:
  token taken(tokenkind kind, std::size_t from) const {
    return {kind, from, s_.substr(from, pos_ - from)};
  }

  // The longest text that a typed number's reading takes, its sign aside:
  // digits with at most one point, then a letter E with its sign and
  // digits, if any, so that '1e' is 1 here as when typed.
  token number() {
    // In 1.2.3 the second point ends the token, giving 1.2 and then .3, which the compiler turns
    // down for want of an operator between them.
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

  std::string_view s_;
  std::size_t pos_ = 0;
};

// For bad tokens only. A printable character is shown as itself, any other by its code: a tab
// gives "unexpected character 9".
std::string describe(const token& t) {
  if (t.text.size() != 1) return std::string(t.text);
  const auto c = static_cast<unsigned char>(t.text.front());
  if (c > 32 && c < 127) return std::string("unexpected character '") + t.text.front() + "'";
  return "unexpected character " + std::to_string(c);
}

// The lexer yields just these six texts as comparisons, so what is left at the end is >=.
formulaop comparison(std::string_view op) {
  if (op == "=") return formulaop::equal;
  if (op == "<>") return formulaop::notequal;
  if (op == "<") return formulaop::less;
  if (op == "<=") return formulaop::lessequal;
  if (op == ">") return formulaop::greater;
  return formulaop::greaterequal;
}

// Rests on the order of formulaop: the operators from add to roundto must be exactly those that
// twooperands computes. Both the compiler's height count and the runner use this test, so an
// operator placed on the wrong side would upset the stack.
bool takestwo(formulaop op) {
  return op >= formulaop::add && op <= formulaop::roundto;
}

// Recursive descent, one token ahead, emitting postfix steps as it goes:
//   expression = sum [ compare sum ]           (comparisons do not chain)
//   sum        = product { ("+" | "-") product }
//   product    = signed { ("*" | "/") signed }
//   signed     = "-" signed | power
//   power      = primary [ "^" signed ]        (so ^ groups to the right)
//   primary    = number | name | "pi" | function "(" expression { "," expression } ")"
//              | "(" expression ")"
// Every rule gives false once error_ is set; nesting is capped by depth_.
class compiler {
 public:
  explicit compiler(std::string_view text) : lex_(text) {}

  std::variant<compiledformula, formulaerror> run() {
    advance();
    if (tok_.kind == tokenkind::end) return formulaerror{tok_.at, "the formula is empty"};
    // A complete expression may still be followed by text, as in "1 2" or "1)"; only the end token
    // makes it the whole formula.
    if (expression() && tok_.kind != tokenkind::end) {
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
  // Keeps the first error, which is the one nearest the cause, and gives false so that a rule can
  // return it directly.
  bool fail(std::size_t at, std::string reason) {
    if (!error_) error_ = formulaerror{at, std::move(reason)};
    return false;
  }
  // The token is not what `expected` says; a bad character names itself.
  bool unexpected(std::string expected) {
    if (tok_.kind == tokenkind::bad) return fail(describe(tok_));
    return fail(std::move(expected));
  }

  // Follows the stack height that the step will leave at run time. For 1+2*3 the three numbers
  // raise it to 3, the multiplication lowers it to 2 and the addition to 1, so stackdepth is 3.
  // Operators of one operand and plain jumps leave it as it is.
  void emit(formulaop op, std::uint32_t arg = 0) {
    out_.steps.push_back({op, arg});
    if (op == formulaop::number || op == formulaop::name)
      out_.stackdepth = std::max(out_.stackdepth, ++height_);
    else if (op == formulaop::jumpifzero || takestwo(op))
      --height_;
  }
  std::uint32_t here() const { return static_cast<std::uint32_t>(out_.steps.size()); }

  // Counts the parentheses, calls, minus signs and powers open at once, which bounds the
  // recursion. A rule that succeeds takes its level back; one that fails need not, as nothing is
  // compiled after an error.
  bool enter() {
    if (++depth_ > maxformuladepth)
      return fail("nested deeper than " + std::to_string(maxformuladepth));
    return true;
  }

  bool isop(char c) const { return tok_.kind == tokenkind::op && tok_.text.front() == c; }

  bool expression() {
    if (!sum()) return false;
    if (tok_.kind != tokenkind::compare) return true;
    const formulaop op = comparison(tok_.text);
    advance();
    if (!sum()) return false;
    if (tok_.kind == tokenkind::compare) return fail("comparisons do not chain");
    emit(op);
    return true;
  }

  // One level of operators that group to the left, over the level `next`.
  template <bool (compiler::*next)()>
  bool leftgrouped(char first, formulaop firstop, char second, formulaop secondop) {
    if (!(this->*next)()) return false;
    while (isop(first) || isop(second)) {
      const formulaop op = isop(first) ? firstop : secondop;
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

  // A minus sign binds looser than ^, so -2^2 negates the power, while each further sign in --2
  // nests one level.
  bool signedterm() {
    if (isop('-')) {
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
    if (!isop('^')) return true;
    if (!enter()) return false;
    advance();
    // The exponent is a signed term, which allows 2^-1 and groups to the right: 2^3^2 emits 2 3 2
    // ^ ^, that is 2 to the 9th.
    if (!signedterm()) return false;
    emit(formulaop::power);
    --depth_;
    return true;
  }

  // For the current token, which it also consumes. The step carries the index of the number, not
  // the number.
  void constant(double x) {
    out_.numbers.push_back(x);
    emit(formulaop::number, static_cast<std::uint32_t>(out_.numbers.size() - 1));
    advance();
  }

  bool primary() {
    switch (tok_.kind) {
      case tokenkind::number:
        // Always read: the lexer takes only texts that parsereal reads.
        constant(parsereal(tok_.text).value_or(0.0));
        return true;
      case tokenkind::word: {
        // Tested before pi and the table, so any word with a parenthesis after it is a call, and
        // pi( is reported as an unknown function.
        if (lex_.nextis('(')) return call();
        if (tok_.text == "pi") {
          constant(std::numbers::pi);
          return true;
        }
        // A function name that is not reserved falls through to a field name here; a reserved one
        // can name a field only in quotes.
        const function* f = functionnamed(tok_.text);
        if (f && f->reserved) return fail("expected '(' after " + std::string(f->name));
        return name();
      }
      case tokenkind::quoted:
        if (tok_.text.empty()) return fail("empty name");
        return name();
      case tokenkind::open: {
        if (!enter()) return false;
        advance();
        if (!expression()) return false;
        if (!closing("expected an operator or ')'")) return false;
        --depth_;
        return true;
      }
      case tokenkind::end:
        return fail("expected a number, a name or '(' at the end");
      default:
        return unexpected("expected a number, a name or '('");
    }
  }

  // The ')' that ends a group or a call.
  bool closing(std::string expected) {
    if (tok_.kind == tokenkind::close) {
      advance();
      return true;
    }
    if (tok_.kind == tokenkind::end) return fail("expected ')'");
    return unexpected(std::move(expected));
  }

  bool name() {
    // A name used twice shares one entry, so x*x reads values[0] both times. The entry keeps the
    // position of the first use, and the entries stand in the order of the text.
    std::uint32_t index = 0;
    while (index < out_.names.size() && out_.names[index].name != tok_.text) ++index;
    if (index == out_.names.size()) out_.names.push_back({std::string(tok_.text), tok_.at});
    emit(formulaop::name, index);
    advance();
    return true;
  }

  // What a call has emitted so far, for the steps that go between and after
  // its arguments.
  struct callsteps {
    std::array<std::uint32_t, 2> jumps{};  // of `if`: past its first and its second argument
    std::size_t height = 0;                // of `if`: before either branch
  };

  bool call() {
    const token fn = tok_;
    const function* f = functionnamed(fn.text);
    if (!f) return fail("unknown function " + std::string(fn.text));
    if (!enter()) return false;
    // Both tokens are known to be there, since call is entered only after nextis has seen the
    // parenthesis.
    advance();  // the name
    advance();  // its parenthesis
    std::size_t count = 0;
    callsteps steps;
    // With an empty argument list the loop does not run, and the count of 0 is caught below by the
    // lower limit.
    for (bool more = tok_.kind != tokenkind::close; more;) {
      if (!expression()) return false;
      afterargument(*f, ++count, steps);
      more = tok_.kind == tokenkind::comma;
      // Found at the comma, before the surplus argument is read. Both arity errors point at the
      // function's name rather than at the current token.
      if (more && count == f->most) return fail(fn.at, arity(*f));
      if (more) advance();
    }
    if (!closing(f->most > 1 ? "expected an operator, ',' or ')'" : "expected an operator or ')'"))
      return false;
    if (count < f->least) return fail(fn.at, arity(*f));
    endcall(*f, count, steps);
    --depth_;
    return true;
  }

  void afterargument(const function& f, std::size_t count, callsteps& steps) {
    if (f.op == formulaop::min || f.op == formulaop::max) {
      // Folds the arguments pairwise: min(3,1,2) becomes 3 1 min 2 min, so one running result
      // waits on the stack however many arguments there are.
      if (count > 1) emit(f.op);
      return;
    }
    if (f.op != formulaop::jumpifzero) return;
    // Only the branch taken is computed: the choice jumps to the second
    // branch when 0, the first branch jumps past the second.
    if (count == 1) {
      // The target is not known yet, so the index of the jump is kept and its argument filled in
      // later. if(1,2,3) gives step 0 number 1, step 1 jumpifzero to 4, step 2 number 2, step 3
      // jump to 5, step 4 number 3.
      steps.jumps[0] = here();
      emit(formulaop::jumpifzero);
      steps.height = height_;
    } else if (count == 2) {
      steps.jumps[1] = here();
      emit(formulaop::jump);
      out_.steps[steps.jumps[0]].arg = here();
      // Only one branch runs, so the second starts from the height the first one started from;
      // without this each `if` would count one number too many.
      height_ = steps.height;
    }
  }

  // Emits what must follow the last argument. For `if` that is no step, only the target of the
  // first branch's jump; min and max have already emitted theirs.
  void endcall(const function& f, std::size_t count, const callsteps& steps) {
    if (f.op == formulaop::jumpifzero)
      out_.steps[steps.jumps[1]].arg = here();
    else if (f.op == formulaop::round && count == 2)
      emit(formulaop::roundto);
    else if (f.op != formulaop::min && f.op != formulaop::max)
      emit(f.op);
  }

  lexer lex_;
  token tok_;
  compiledformula out_;
  // Numbers on the run-time stack after the steps emitted so far; its peak goes into stackdepth.
  std::size_t height_ = 0;
  int depth_ = 0;
  std::optional<formulaerror> error_;
};

bool iszero(double x) noexcept {
  return real::equal(x, 0.0);
}

double truth(bool b) noexcept {
  return b ? 1.0 : 0.0;
}

// The operators of two operands, `a` the left one. The first four are the
// real services' checked arithmetic.
std::optional<double> twooperands(formulaop op, double a, double y) {
  switch (op) {
    case formulaop::add:
      return real::add(a, y);
    case formulaop::subtract:
      return real::subtract(a, y);
    case formulaop::multiply:
      return real::multiply(a, y);
    // A zero divisor gives the formula no result instead of reaching the checked division.
    case formulaop::divide:
      if (iszero(y)) return std::nullopt;
      return real::divide(a, y);
    case formulaop::power:
      return formulamath::power(a, y);
    case formulaop::equal:
      return truth(real::equal(a, y));
    case formulaop::notequal:
      return truth(!real::equal(a, y));
    case formulaop::less:
      return truth(real::less(a, y));
    // Written as the negation of the opposite test, which holds only for real numbers; runformula
    // stops at a name's value or a result that is not a number before it could get here.
    case formulaop::lessequal:
      return truth(!real::less(y, a));
    case formulaop::greater:
      return truth(real::less(y, a));
    case formulaop::greaterequal:
      return truth(!real::less(a, y));
    case formulaop::min:
      return real::less(y, a) ? y : a;
    case formulaop::max:
      return real::less(a, y) ? y : a;
    case formulaop::mod:
      return formulamath::mod(a, y);
    default:  // roundto
      return formulamath::roundto(a, y);
  }
}

// Both bounds are included, so asin and acos accept exactly -1 and 1.
bool within(double x, double low, double high) noexcept {
  return !real::less(x, low) && !real::less(high, x);
}

std::optional<double> oneoperand(formulaop op, double x) {
  switch (op) {
    case formulaop::negate:
      return -x;
    case formulaop::sqrt:
      if (real::less(x, 0.0)) return std::nullopt;
      return real::sqrt(x);
    case formulaop::abs:
      return real::abs(x);
    case formulaop::exp:
      return real::exp(x);
    case formulaop::ln:
      // Turns away zero as well as negative numbers.
      if (!real::less(0.0, x)) return std::nullopt;
      return real::ln(x);
    case formulaop::log:
      if (!real::less(0.0, x)) return std::nullopt;
      return real::log10(x);
    case formulaop::sin:
      return real::sin(x);
    case formulaop::cos:
      return real::cos(x);
    case formulaop::tan:
      return real::tan(x);
    case formulaop::asin:
      if (!within(x, -1.0, 1.0)) return std::nullopt;
      return std::asin(x);
    case formulaop::acos:
      if (!within(x, -1.0, 1.0)) return std::nullopt;
      return std::acos(x);
    case formulaop::atan:
      return real::arctan(x);
    case formulaop::rad:
      // As the calculator turns degrees into radians: the product first.
      return real::divide(real::multiply(x, std::numbers::pi), real::fromint(180));
    case formulaop::deg:
      return real::divide(real::multiply(x, real::fromint(180)), std::numbers::pi);
    case formulaop::round:
      // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
      return std::round(x);
    case formulaop::floor:
      return std::floor(x);
    default:  // ceil
      return std::ceil(x);
  }
}

}  // namespace

// The length is tested before anything is read, and the error points at the first character beyond
// the limit.
std::variant<compiledformula, formulaerror> compileformula(std::string_view text) {
  if (text.size() > maxformulalength)
    return formulaerror{maxformulalength, "the formula is longer than " +
                                              std::to_string(maxformulalength) + " characters"};
  return compiler(text).run();
}

// For text that must stand on its own: any name is an error, reported for the first one in the
// text, so the result can be run without values.
std::variant<compiledformula, formulaerror> compileexpression(std::string_view text) {
  auto compiled = compileformula(text);
  if (const auto* f = std::get_if<compiledformula>(&compiled); f && !f->names.empty())
    return formulaerror{f->names.front().at,
                        "unknown name " + formulanametext(f->names.front().name)};
  return compiled;
}

// A value that is not a number marks a name without one. It ends the run only when its step is
// reached, so if(1,2,x) gives 2 even when x has none.
std::optional<double> runformula(const compiledformula& f, std::span<const double> values,
                                 std::span<double> stack) {
  std::size_t top = 0;  // the numbers on the stack
  std::size_t next = 0;
  while (next < f.steps.size()) {
    const formulastep s = f.steps[next++];
    switch (s.op) {
      case formulaop::number:
        stack[top++] = f.numbers[s.arg];
        continue;
      case formulaop::name:
        if (std::isnan(values[s.arg])) return std::nullopt;
        stack[top++] = values[s.arg];
        continue;
      case formulaop::jump:
        next = s.arg;
        continue;
      case formulaop::jumpifzero:
        // The choice is popped whether or not the jump is taken, so both branches start at the
        // same height. Any non-zero number, negative ones too, selects the first.
        if (iszero(stack[--top])) next = s.arg;
        continue;
      default:
        break;
    }
    std::optional<double> r;
    if (takestwo(s.op)) {
      // The right operand was pushed last, so it comes off first; the result then overwrites the
      // left one.
      const double y = stack[--top];
      r = twooperands(s.op, stack[top - 1], y);
    } else {
      r = oneoperand(s.op, stack[top - 1]);
    }
    if (!r || std::isnan(*r)) return std::nullopt;
    stack[top - 1] = *r;
  }
  // A compiled formula leaves exactly one number, at the bottom of the stack.
  return stack[0];
}

// For a formula without names, as compileexpression gives. At least one slot is kept because
// stack[0] is read at the end even when there are no steps.
std::optional<double> runformula(const compiledformula& f) {
  std::vector<double> stack(std::max<std::size_t>(f.stackdepth, 1));
  return runformula(f, {}, stack);
}

// Writes a name so that a formula can read it back: unit_1 stays bare, while 2nd, pi and every
// function name are quoted, including those not reserved, which would turn into calls before a
// parenthesis.
std::string formulanametext(std::string_view name) {
  const bool plain = !name.empty() && wordstart(name.front()) &&
                     std::all_of(name.begin(), name.end(), wordchar) && name != "pi" &&
                     !functionnamed(name);
  if (plain) return std::string(name);
  return quoted(name);
}

}  // namespace quintaro
