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
//   expression = concat [ compare concat ]     (comparisons do not chain)
//   concat     = sum { "&" sum }               (texts joined)
//   sum        = product { ("+" | "-") product }
//   product    = signed { ("*" | "/") signed }
//   signed     = "-" signed | power
//   power      = primary [ "^" signed ]        (so ^ groups to the right)
//   primary    = number | name | "pi" | text | "(" expression ")"
//              | function "(" argument { "," argument } ")"
//   argument   = expression | name ":" name    (a range, for sum, count, average, min, max)
// Each expression is a number or a text (text_ after it); only &, if and
// choose take texts.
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
    out_.text = text_;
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

  static bool pushes(formulaop op) {
    return op == formulaop::number || op == formulaop::name || op == formulaop::blankname ||
           op == formulaop::isblank || op == formulaop::range || op == formulaop::text ||
           op == formulaop::blank;
  }
  static bool pops(formulaop op) {
    return op == formulaop::jumpifzero || takestwo(op) || op == formulaop::both ||
           op == formulaop::either || op == formulaop::join || op == formulaop::choose;
  }
  void emit(formulaop op, std::uint32_t arg = 0) {
    out_.steps.push_back({op, arg});
    if (pushes(op))
      out_.stackdepth = std::max(out_.stackdepth, ++height_);
    else if (pops(op))
      --height_;
  }

  // The operand that started at `at` must be a number.
  bool needsnumber(std::size_t at) {
    if (text_) return fail(at, "a text where a number is needed");
    return true;
  }
  std::uint32_t here() const { return static_cast<std::uint32_t>(out_.steps.size()); }

  bool enter() {
    if (++depth_ > maxformuladepth)
      return fail("nested deeper than " + std::to_string(maxformuladepth));
    return true;
  }

  bool isop(char c) const { return tok_.kind == tokenkind::op && tok_.text.front() == c; }

  bool expression() {
    const std::size_t left = tok_.at;
    if (!concat()) return false;
    if (tok_.kind != tokenkind::compare) return true;
    if (!needsnumber(left)) return false;
    const formulaop op = comparison(tok_.text);
    advance();
    const std::size_t right = tok_.at;
    if (!concat() || !needsnumber(right)) return false;
    if (tok_.kind == tokenkind::compare) return fail("comparisons do not chain");
    emit(op);
    return true;
  }

  bool concat() {
    const std::uint32_t start = here();
    if (!sum()) return false;
    while (isop('&')) {
      astext(start);
      advance();
      const std::uint32_t next = here();
      if (!sum()) return false;
      astext(next);
      emit(formulaop::join);
      text_ = true;
    }
    return true;
  }

  // The operand whose steps start at `start` as a text: a field named alone
  // as its shown text, a computed number as its field text.
  void astext(std::uint32_t start) {
    if (text_) return;
    if (here() == start + 1 && out_.steps[start].op == formulaop::name)
      out_.steps[start].op = formulaop::nametext;
    else
      emit(formulaop::numbertext);
    text_ = true;
  }

  // One level of operators that group to the left, over the level `next`.
  template <bool (compiler::*next)()>
  bool leftgrouped(char first, formulaop firstop, char second, formulaop secondop) {
    const std::size_t left = tok_.at;
    if (!(this->*next)()) return false;
    while (isop(first) || isop(second)) {
      if (!needsnumber(left)) return false;
      const formulaop op = isop(first) ? firstop : secondop;
      advance();
      const std::size_t right = tok_.at;
      if (!(this->*next)() || !needsnumber(right)) return false;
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
      const std::size_t operand = tok_.at;
      if (!signedterm() || !needsnumber(operand)) return false;
      emit(formulaop::negate);
      --depth_;
      return true;
    }
    return power();
  }

  bool power() {
    const std::size_t base = tok_.at;
    if (!primary()) return false;
    if (!isop('^')) return true;
    if (!needsnumber(base) || !enter()) return false;
    advance();
    const std::size_t exponent = tok_.at;
    if (!signedterm() || !needsnumber(exponent)) return false;
    emit(formulaop::power);
    --depth_;
    return true;
  }

  void pushnumber(double x) {
    out_.numbers.push_back(x);
    emit(formulaop::number, static_cast<std::uint32_t>(out_.numbers.size() - 1));
  }
  void constant(double x) {
    pushnumber(x);
    advance();
  }

  bool primary() {
    text_ = false;
    if (rangeahead())
      return fail("a range stands only as an argument of sum, count, average, min or max");
    switch (tok_.kind) {
      case tokenkind::text:
        out_.texts.emplace_back(tok_.text);
        emit(formulaop::text, static_cast<std::uint32_t>(out_.texts.size() - 1));
        advance();
        text_ = true;
        return true;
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

  std::uint32_t nameindex() {
    std::uint32_t index = 0;
    while (index < out_.names.size() && out_.names[index].name != tok_.text) ++index;
    if (index == out_.names.size()) out_.names.push_back({std::string(tok_.text), tok_.at});
    return index;
  }

  bool name() {
    emit(formulaop::name, nameindex());
    advance();
    return true;
  }

  bool isnametoken() const {
    return (tok_.kind == tokenkind::word && !lex_.nextis('(')) ||
           (tok_.kind == tokenkind::quoted && !tok_.text.empty());
  }
  bool rangeahead() const { return isnametoken() && lex_.nextis(':'); }

  // First:Last, the whole of an argument.
  bool range() {
    formularange r;
    r.first = nameindex();
    advance();  // the first name
    advance();  // the colon
    if (!isnametoken()) return unexpected("expected a field's name after ':'");
    r.last = nameindex();
    advance();
    if (tok_.kind != tokenkind::comma && tok_.kind != tokenkind::close)
      return unexpected("expected ',' or ')' after the range");
    out_.ranges.push_back(std::move(r));
    emit(formulaop::range, static_cast<std::uint32_t>(out_.ranges.size() - 1));
    text_ = false;
    return true;
  }

  // isblank's argument: a name alone.
  bool blankargument() {
    if (!isnametoken()) return unexpected("isblank takes a field's name");
    emit(formulaop::isblank, nameindex());
    advance();
    text_ = false;
    return true;
  }

  // What a call has emitted so far, for the steps that go between and after
  // its arguments.
  struct callsteps {
    std::array<std::uint32_t, 2> jumps{};  // of `if`: past its first and its second argument
    std::size_t height = 0;    // of `if` and choose: before any branch; of an aggregate: its mark's
    bool text = false;         // of `if` and choose: the choices are texts
    std::uint32_t choose = 0;  // choose's step
    std::vector<std::uint32_t> starts, ends;  // choose's choices: first steps, jumps past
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
    if (aggregate(f->op)) {
      emit(formulaop::mark);
      steps.height = height_;
    }
    for (bool more = tok_.kind != tokenkind::close; more;) {
      const std::size_t at = tok_.at;
      const std::uint32_t start = here();
      if (!argument(*f)) return false;
      if (!argumenttype(*f, ++count, at, start, steps)) return false;
      afterargument(*f, count, steps);
      more = tok_.kind == tokenkind::comma;
      if (more && count >= f->most) return fail(fn.at, arity(*f));
      if (more) advance();
    }
    if (!closing(f->most > 1 ? "expected an operator, ',' or ')'" : "expected an operator or ')'"))
      return false;
    if (count < f->least || count > f->most) return fail(fn.at, arity(*f));
    endcall(*f, count, steps);
    const bool choice = f->op == formulaop::jumpifzero || f->op == formulaop::choose;
    text_ = choice && steps.text;
    --depth_;
    return true;
  }

  bool argument(const function& f) {
    if (f.op == formulaop::isblank) return blankargument();
    if (aggregate(f.op) && rangeahead()) return range();
    return expression();
  }

  // Only the choices of `if` and choose may be texts, all alike; a field
  // named alone in sum, count or average counts only when it has a value.
  bool argumenttype(const function& f, std::size_t count, std::size_t at, std::uint32_t start,
                    callsteps& steps) {
    const bool choice = f.op == formulaop::jumpifzero || f.op == formulaop::choose;
    if (choice && count > 1) {
      if (count == 2) steps.text = text_;
      if (text_ != steps.text)
        return fail(at, "the choices of " + std::string(f.name) + " are all numbers or all texts");
      return true;
    }
    if (!needsnumber(at)) return false;
    const bool lone = here() == start + 1 && out_.steps[start].op == formulaop::name;
    if (lone &&
        (f.op == formulaop::sumof || f.op == formulaop::countof || f.op == formulaop::averageof))
      out_.steps[start].op = formulaop::blankname;
    return true;
  }

  void afterargument(const function& f, std::size_t count, callsteps& steps) {
    if (f.op == formulaop::both || f.op == formulaop::either) {
      if (count > 1) emit(f.op);
      return;
    }
    if (f.op == formulaop::choose) {
      // The number picks a jump of the table after the choices; each
      // choice jumps past the table.
      if (count == 1) {
        steps.choose = here();
        emit(formulaop::choose);
        steps.height = height_;
      } else {
        steps.ends.push_back(here());
        emit(formulaop::jump);
        height_ = steps.height;
      }
      steps.starts.push_back(here());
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
    if (f.op == formulaop::jumpifzero) {
      out_.steps[steps.jumps[1]].arg = here();
    } else if (f.op == formulaop::round && count == 2) {
      emit(formulaop::roundto);
    } else if (aggregate(f.op)) {
      emit(f.op);
      height_ = steps.height + 1;
    } else if ((f.op == formulaop::both || f.op == formulaop::either) && count == 1) {
      pushnumber(f.op == formulaop::both ? 1.0 : 0.0);
      emit(f.op);
    } else if (f.op == formulaop::choose) {
      // The table: its size, then a jump to each choice.
      const std::uint32_t table = here();
      out_.steps.push_back({formulaop::choose, static_cast<std::uint32_t>(count - 1)});
      for (std::size_t k = 0; k + 1 < count; ++k)
        out_.steps.push_back({formulaop::jump, steps.starts[k]});
      for (const std::uint32_t end : steps.ends) out_.steps[end].arg = here();
      out_.steps[steps.choose].arg = table;
      height_ = steps.height + 1;
    } else if (f.op != formulaop::isblank && f.op != formulaop::both && f.op != formulaop::either) {
      emit(f.op);
    }
  }

  lexer lex_;
  bool utf8_ = false;
  token tok_;
  compiledformula out_;
  std::size_t height_ = 0;
  bool text_ = false;  // the type of the expression just compiled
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
  if (const auto* f = std::get_if<compiledformula>(&compiled); f && f->text)
    return formulaerror{0, "a text result needs a form's text field"};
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
