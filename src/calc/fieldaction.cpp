#include "calc/fieldaction.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "calc/calcvalue.h"

namespace quintaro {

namespace {

struct action {
  std::string_view target;
  std::string_view source;
};

// The result fields, whose Enter stores what they show into the memory.
constexpr std::array<std::string_view, 16> resultfields = {
    "Mult", "Sum",  "Dif", "Quo",  "QuR",  "XtoY", "YtoX", "YrtX",
    "Pi",   "EtoX", "LnX", "LogX", "SinX", "CosX", "TanX", "AcTX"};

// The names come from the tables, not from the caller, who may hold its name
// in the form database that the action changes.
std::optional<action> actionof(std::string_view name) noexcept {
  for (std::string_view operand : {"FirstNo", "SecondNo"})
    if (name == operand) return action{operand, "Memory"};
  const auto result = std::find(resultfields.begin(), resultfields.end(), name);
  if (result != resultfields.end()) return action{"Memory", *result};
  return std::nullopt;
}

}  // namespace

bool fieldaction(formdb& db, console& con, std::string_view name) {
  const auto act = actionof(name);
  if (!act) return false;
  db.removevalues(act->target);
  // A run-time error here stops the program with the target already removed.
  auto text = calcvalue(db, con, act->source);
  // Every source (a result field or the memory) always has a text.
  db.recordvalue(fieldname(act->target), std::move(text).value());
  return true;
}

}  // namespace quintaro
