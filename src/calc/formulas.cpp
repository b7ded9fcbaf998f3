#include "calc/formulas.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "calc/calcvalue.h"
#include "calc/formulaorder.h"
#include "calc/parsereal.h"

namespace quintaro {

namespace {

// The line's column of the character at `at` in the record's text.
int textcolumn(const rec::formula& r, std::size_t at) {
  const auto before =
      std::count_if(r.escapes.begin(), r.escapes.end(), [&](std::uint16_t e) { return e < at; });
  return r.textcolumn + static_cast<int>(at) + static_cast<int>(before);
}

formulafailure atname(const rec::formula& r, std::string reason) {
  return {r.line, r.namecolumn, std::move(reason)};
}

formulafailure attext(const rec::formula& r, std::size_t at, std::string reason) {
  return {r.line, textcolumn(r, at), std::move(reason)};
}

// The order of the names looked up on every repaint: most comparisons are
// decided by the lengths alone.
bool shorterorbefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool isoperand(std::string_view name) {
  return name == "FirstNo" || name == "SecondNo";
}

}  // namespace

std::optional<formulafailure> compileformulas(formdb& db) {
  db.setformulaprogram(nullptr);
  const auto records = db.formulas();
  if (records.empty()) return std::nullopt;
  if (records.size() > maxformulas)
    return atname(records[maxformulas], "more than " + std::to_string(maxformulas) + " formulas");

  // Every name looked up once, so a form of many fields and long formulas
  // loads in time linear in its size.
  std::unordered_set<std::string_view> fields;
  for (const rec::field& f : db.fields()) fields.insert(f.name);

  // The field each formula fills, by name: the first formula for it.
  std::unordered_map<std::string_view, std::uint32_t> formulaof;
  for (std::size_t i = 0; i < records.size(); ++i)
    formulaof.emplace(records[i].name, static_cast<std::uint32_t>(i));

  auto program = std::make_shared<formulaprogram>();
  using slot = formulaprogram::slot;
  // Each formula's result is the slot of its own number; the others follow.
  for (const rec::formula& r : records)
    program->slots_.push_back({formulaprogram::source::formula, r.name});
  std::unordered_map<std::string, std::uint32_t> slotof;

  std::vector<compiledformula> codes;
  std::vector<std::vector<std::uint32_t>> slotsread(records.size());  // once each
  std::vector<std::vector<std::size_t>> reads(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const rec::formula& r = records[i];
    const std::string target = formulanametext(r.name);
    if (calcfieldof(r.name) || isoperand(r.name))
      return atname(r, target + " is a calculator field");
    if (!fields.contains(r.name)) return atname(r, "no field record for " + target);
    if (formulaof.at(r.name) != i) return atname(r, "a second formula for " + target);

    auto compiled = compileformula(r.text);
    if (const auto* bad = std::get_if<formulaerror>(&compiled))
      return attext(r, bad->at, bad->reason);
    compiledformula code = std::move(std::get<compiledformula>(compiled));

    // Bind each of the formula's names to its slot; different names have
    // different slots.
    std::vector<std::uint32_t>& bound = slotsread[i];
    for (const formulaname& n : code.names) {
      const std::string shown = formulanametext(n.name);
      if (const auto f = formulaof.find(n.name); f != formulaof.end()) {
        bound.push_back(f->second);
        reads[i].push_back(f->second);
        continue;
      }
      const auto field = calcfieldof(n.name);
      if (field == calcfield::date || field == calcfield::time)
        return attext(r, n.at, "the clock field " + shown + " has no number");
      // The memory is there whether the form shows it or not.
      if (field != calcfield::memory && !fields.contains(n.name))
        return attext(r, n.at, "unknown name " + shown);
      auto [at, added] = slotof.emplace(n.name, static_cast<std::uint32_t>(program->slots_.size()));
      if (added)
        program->slots_.push_back(field ? slot{formulaprogram::source::calculator, n.name, *field}
                                        : slot{formulaprogram::source::input, n.name,
                                               calcfield::memory, *db.idof(n.name)});
      bound.push_back(at->second);
    }
    for (formulastep& s : code.steps)
      if (s.op == formulaop::name) s.arg = bound[s.arg];
    codes.push_back(std::move(code));
  }

  auto order = orderformulas(reads);
  if (const auto* cycle = std::get_if<formulacycle>(&order)) {
    const rec::formula& first = records[cycle->members[0]];
    const std::string_view second = records[cycle->members[1]].name;
    std::string path;
    for (std::size_t m : cycle->members)
      path += (path.empty() ? "" : " -> ") + formulanametext(records[m].name);
    const auto& names = codes[cycle->members[0]].names;
    const auto ref = std::find_if(names.begin(), names.end(),
                                  [&](const formulaname& n) { return n.name == second; });
    return attext(first, ref->at, "the formula depends on itself: " + path);
  }

  std::size_t depth = 1;
  for (std::size_t i : std::get<std::vector<std::size_t>>(order)) {
    formulaprogram::entry e;
    e.result = static_cast<std::uint32_t>(i);
    e.reads = std::move(slotsread[i]);
    depth = std::max(depth, codes[i].stackdepth);
    e.code = std::move(codes[i]);
    program->entries_.push_back(std::move(e));
    program->byname_.push_back({records[i].name, static_cast<std::uint32_t>(i)});
  }
  std::sort(program->byname_.begin(), program->byname_.end(),
            [](const auto& a, const auto& b) { return shorterorbefore(a.field, b.field); });
  program->values_.assign(program->slots_.size(), 0.0);
  program->present_.assign(program->slots_.size(), 0);
  program->stack_.assign(depth, 0.0);
  db.setformulaprogram(std::move(program));
  return std::nullopt;
}

void formulaprogram::evaluate(const formdb& db) {
  stoppedin_.reset();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const slot& s = slots_[i];
    std::optional<double> v;
    if (s.from == source::input) {
      if (const auto text = db.textof(s.input)) v = parsereal(*text);
    } else if (s.from == source::calculator) {
      v = calcnumber(db, s.field);
    }
    present_[i] = v.has_value();
    values_[i] = v.value_or(0.0);
  }
  for (const entry& e : entries_) {
    // A formula reads its operands first: one without a value gives no result.
    const bool ready =
        std::all_of(e.reads.begin(), e.reads.end(), [&](std::uint32_t r) { return present_[r]; });
    stoppedin_ = e.result;
    const auto r = ready ? runformula(e.code, values_, stack_) : std::nullopt;
    present_[e.result] = r.has_value();
    values_[e.result] = r.value_or(0.0);
  }
  stoppedin_.reset();
}

std::optional<std::optional<double>> formulaprogram::resultof(std::string_view field) const {
  const auto it = std::lower_bound(
      byname_.begin(), byname_.end(), field,
      [](const named& n, std::string_view f) { return shorterorbefore(n.field, f); });
  if (it == byname_.end() || it->field != field) return std::nullopt;
  if (!present_[it->result]) return std::optional<double>{};
  return std::optional<double>{values_[it->result]};
}

void evaluateformulas(formdb& db) {
  if (auto* program = db.compiledformulas()) program->evaluate(db);
}

}  // namespace quintaro
