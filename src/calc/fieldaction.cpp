#include "calc/fieldaction.h"

#include <optional>
#include <string>

#include "calc/calcfields.h"
#include "calc/calcvalue.h"

namespace quintaro {

namespace {

struct action {
  std::string_view target;
  std::string_view source;
};

// The names come from the tables, not from the caller, who may hold its name
// in the form database that the action changes.
std::optional<action> actionof(std::string_view name) noexcept {
  for (std::string_view operand : {"FirstNo", "SecondNo"})
    if (name == operand) return action{operand, "Memory"};
  if (const auto field = calcfieldof(name); field && isresult(*field))
    return action{"Memory", nameof(*field)};
  return std::nullopt;
}

}  // namespace

bool fieldaction(formdb& db, std::string_view name) {
  const auto act = actionof(name);
  if (!act) return false;
  db.removevalues(act->target);
  // A run-time error here stops the program with the target already removed.
  // No source is a clock field, so no reading of the clock is needed.
  auto text = calcvalue(db, clockface{}, act->source);
  // Every source (a result field or the memory) always has a text.
  db.recordvalue(fieldname(act->target), std::move(text).value());
  return true;
}

}  // namespace quintaro
