#include "calc/fieldaction.h"

#include <optional>
#include <string>

#include "calc/calcfields.h"
#include "calc/calcvalue.h"
#include "calc/formulas.h"

namespace quintaro {

namespace {

struct action {
  std::string_view target;
  std::string_view source;
  bool formula = false;  // the source is a formula field
};

// The names come from the tables, not from the caller, who may hold its name
// in the form database that the action changes.
std::optional<action> actionof(const formdb& db, std::string_view name) noexcept {
  for (std::string_view operand : {"FirstNo", "SecondNo"})
    if (name == operand) return action{operand, "Memory"};
  if (const auto field = calcfieldof(name); field && isresult(*field))
    return action{"Memory", nameof(*field)};
  // A formula field is a result too; its records stay as loaded. A text
  // is no number for the memory.
  if (const auto* program = db.compiledformulas(); program && program->textof(name))
    return std::nullopt;
  for (const rec::formula& f : db.formulas())
    if (f.name == name) return action{"Memory", f.name, true};
  return std::nullopt;
}

// No source is a clock field, so no reading of the clock is needed; every
// source (a result field or the memory) always has a text. The value, not
// what a format shows of it.
std::string sourcetext(formdb& db, const action& act) {
  evaluateformulas(db);
  return valueof(db, readinputs(db, clockface{}), act.source).raw.value();
}

}  // namespace

actionresult fieldaction(formdb& db, std::string_view name) {
  const auto act = actionof(db, name);
  if (!act) return actionresult::none;
  std::string text;
  if (act->formula) {
    // Taken before the memory goes, since the formula may read it: what the
    // field shows, or nothing at all when that is blank.
    text = sourcetext(db, *act);
    if (text.empty()) return actionresult::refused;
    db.removevalues(act->target);
  } else {
    // A run-time error here stops the program with the target already removed.
    db.removevalues(act->target);
    text = sourcetext(db, *act);
  }
  db.recordvalue(fieldname(act->target), std::move(text));
  return actionresult::done;
}

}  // namespace quintaro
