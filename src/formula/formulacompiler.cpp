#include <algorithm>
#include <array>
#include <numbers>
#include <optional>

#include "formula/formula.h"
#include "formula/formulafunctions.h"
#include "formula/formulalexer.h"
#include "numbers/parsereal.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

using namespace formulaparts;

formulaop comparison(std::string_view op) {
  if (op == "=") return formulaop::equal;
  if (op == "<>") return formulaop::notequal;
  if (op == "<") return formulaop::less;
  if (op == "<=") return formulaop::lessequal;
  if (op == ">") return formulaop::greater;
  return formulaop::greaterequal;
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
  compiler(std::string_view text, bool utf8) : lex_(text, utf8), utf8_(utf8) {}

  std::variant<compiledformula, formulaerror> run() {
    advance();
    if (tok_.kind == tokenkind::end) return formulaerror{tok_.at, "the formula is empty"};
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
  bool fail(std::size_t at, std::string reason) {
    if (!error_) error_ = formulaerror{at, std::move(reason)};
    return false;
  }
  // The token is not what `expected` says; a bad character names itself.
  bool unexpected(std::string expected) {
    if (tok_.kind == tokenkind::bad) return fail(describe(tok_, utf8_));
    return fail(std::move(expected));
  }

  void emit(formulaop op, std::uint32_t arg = 0) {
    out_.steps.push_back({op, arg});
    if (op == formulaop::number || op == formulaop::name)
      out_.stackdepth = std::max(out_.stackdepth, ++height_);
    else if (op == formulaop::jumpifzero || takestwo(op))
      --height_;
  }
  std::uint32_t here() const { return static_cast<std::uint32_t>(out_.steps.size()); }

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
    if (!signedterm()) return false;
    emit(formulaop::power);
    --depth_;
    return true;
  }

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
        if (lex_.nextis('(')) return call();
        if (tok_.text == "pi") {
          constant(std::numbers::pi);
          return true;
        }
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
    advance();  // the name
    advance();  // its parenthesis
    std::size_t count = 0;
    callsteps steps;
    for (bool more = tok_.kind != tokenkind::close; more;) {
      if (!expression()) return false;
      afterargument(*f, ++count, steps);
      more = tok_.kind == tokenkind::comma;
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
      if (count > 1) emit(f.op);
      return;
    }
    if (f.op != formulaop::jumpifzero) return;
    // Only the branch taken is computed: the choice jumps to the second
    // branch when 0, the first branch jumps past the second.
    if (count == 1) {
      steps.jumps[0] = here();
      emit(formulaop::jumpifzero);
      steps.height = height_;
    } else if (count == 2) {
      steps.jumps[1] = here();
      emit(formulaop::jump);
      out_.steps[steps.jumps[0]].arg = here();
      height_ = steps.height;
    }
  }

  void endcall(const function& f, std::size_t count, const callsteps& steps) {
    if (f.op == formulaop::jumpifzero)
      out_.steps[steps.jumps[1]].arg = here();
    else if (f.op == formulaop::round && count == 2)
      emit(formulaop::roundto);
    else if (f.op != formulaop::min && f.op != formulaop::max)
      emit(f.op);
  }

  lexer lex_;
  bool utf8_ = false;
  token tok_;
  compiledformula out_;
  std::size_t height_ = 0;
  int depth_ = 0;
  std::optional<formulaerror> error_;
};

}  // namespace

namespace {

std::variant<compiledformula, formulaerror> compiletext(std::string_view text, bool utf8) {
  if (text.size() > maxformulalength)
    return formulaerror{maxformulalength, "the formula is longer than " +
                                              std::to_string(maxformulalength) + " characters"};
  return compiler(text, utf8).run();
}

}  // namespace

std::variant<compiledformula, formulaerror> compileformula(std::string_view text) {
  return compiletext(text, false);
}

std::variant<compiledformula, formulaerror> compilenamedexpression(std::string_view text) {
  return compiletext(text, true);
}

std::variant<compiledformula, formulaerror> compileexpression(std::string_view text) {
  auto compiled = compiletext(text, true);
  if (const auto* f = std::get_if<compiledformula>(&compiled); f && !f->names.empty())
    return formulaerror{f->names.front().at,
                        "unknown name " + formulanametext(f->names.front().name)};
  return compiled;
}
std::string formulanametext(std::string_view name) {
  const bool plain = !name.empty() && wordstart(name.front()) &&
                     std::all_of(name.begin(), name.end(), wordchar) && name != "pi" &&
                     !functionnamed(name);
  if (plain) return std::string(name);
  return quoted(name);
}

}  // namespace quintaro
