/*
 * Checks the format records of a form database one by one, parses each into a number format keyed
 * by field name, and publishes the set only once all have passed. The first bad record ends the
 * work with its line, column and reason.
 */
#include "calc/fieldformats.h"

#include <memory>
#include <variant>

#include "calc/calcfields.h"

namespace quintaro {

namespace {

formulafailure at(const rec::format& r, int column, std::string reason) {
  return {r.line, column, std::move(reason)};
}

}  // namespace

std::optional<formulafailure> compileformats(formdb& db) {
  // Dropped before any check, so a failed compile leaves the database without formats rather than
  // with the previous ones.
  db.setfieldformats(nullptr);
  if (auto* program = db.compiledformulas()) program->setformat({}, nullptr);
  const auto& records = db.all<rec::format>();
  if (records.empty()) return std::nullopt;
  auto formats = std::make_shared<fieldformats>();
  for (const rec::format& r : records) {
    const std::string target = formulanametext(r.name);
    const auto calc = calcfieldof(r.name);
    if (!db.fieldof(r.name)) return at(r, r.namecolumn, "no field record for " + target);
    if (calc ? !isresult(*calc) : !db.hasformula(r.name))
      return at(r, r.namecolumn, target + " is no result field");
    auto code = parsenumberformat(r.text);
    if (const auto* bad = std::get_if<numberformaterror>(&code))
      return at(r, r.textcolumn + static_cast<int>(bad->at), bad->reason);
    // emplace keeps the first entry and returns false for a repeated name.
    if (!formats->codes_.emplace(r.name, std::move(std::get<numberformat>(code))).second)
      return at(r, r.namecolumn, "a second format for " + target);
  }
  // A formula's field finds its format with its result.
  if (auto* program = db.compiledformulas())
    for (const auto& [name, code] : formats->codes_) program->setformat(name, &code);
  // The move hands over ownership without relocating the map, so the &code pointers given out
  // above stay valid while this object lives.
  db.setfieldformats(std::move(formats));
  return std::nullopt;
}

}  // namespace quintaro
