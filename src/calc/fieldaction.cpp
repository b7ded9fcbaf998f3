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
};

// The names come from the tables, not from the caller, who may hold its name
// in the form database that the action changes.
std::optional<action> actionof(const formdb& db, std::string_view name) noexcept {
  for (std::string_view operand : {"FirstNo", "SecondNo"})
    if (name == operand) return action{operand, "Memory"};
  if (const auto field = calcfieldof(name); field && isresult(*field))
    return action{"Memory", nameof(*field)};
  // A formula field is a result too; its records stay as loaded.
  for (const rec::formula& f : db.formulas())
    if (f.name == name) return action{"Memory", f.name};
  return std::nullopt;
}

}  // namespace

bool fieldaction(formdb& db, std::string_view name) {
  const auto act = actionof(db, name);
  if (!act) return false;
  db.removevalues(act->target);
  evaluateformulas(db);
  // A run-time error here stops the program with the target already removed.
  // No source is a clock field, so no reading of the clock is needed.
  auto text = calcvalue(db, clockface{}, act->source);
  // Every source (a result field or the memory) always has a text.
  db.recordvalue(fieldname(act->target), std::move(text).value());
  return true;
}

}  // namespace quintaro
