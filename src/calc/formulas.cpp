#include "calc/formulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "calc/calcvalue.h"
#include "calc/fieldformats.h"
#include "calc/formulaorder.h"
#include "numbers/formatreal.h"
#include "numbers/numberformat.h"
#include "numbers/parsereal.h"

namespace quintaro {

namespace {

// The line's column of the character at `at` in the record's text.
int textcolumn(const rec::placed& r, std::size_t at) {
  const auto before =
      std::count_if(r.escapes.begin(), r.escapes.end(), [&](std::uint16_t e) { return e < at; });
  return r.textcolumn + static_cast<int>(at) + static_cast<int>(before);
}

formulafailure atname(const rec::placed& r, std::string reason) {
  return {r.line, r.namecolumn, std::move(reason)};
}

formulafailure attext(const rec::placed& r, std::size_t at, std::string reason) {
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

// Compiles a form's formula records into a program, in steps: the records'
// targets checked and their texts compiled, each name bound to the slot it
// reads, the formulas ordered, and the program put together.
class formulaloader {
 public:
  explicit formulaloader(const formdb& db) : db_(db), records_(db.formulas()) {
    // Every name looked up once, so a form of many fields and long formulas
    // loads in time linear in its size.
    const auto all = db.fields();
    for (std::size_t k = 0; k < all.size(); ++k) {
      fields_.insert(all[k].name);
      fieldnumber_.emplace(all[k].name, static_cast<std::uint32_t>(k));
    }
    // The field each formula fills, by name: the first formula for it.
    for (std::size_t i = 0; i < records_.size(); ++i)
      formulaof_.emplace(records_[i].name, static_cast<std::uint32_t>(i));
    // Each formula's result is the slot of its own number; the others follow.
    for (const rec::formula& r : records_)
      program_->slots_.push_back({formulaprogram::source::formula, r.name});
    reads_.resize(records_.size());
  }

  // The program, or the first formula (in file order) that cannot run.
  std::variant<std::shared_ptr<formulaprogram>, formulafailure> load() {
    if (records_.size() > maxformulas)
      return atname(records_[maxformulas],
                    "more than " + std::to_string(maxformulas) + " formulas");
    if (auto bad = constants()) return std::move(*bad);
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (auto bad = compile(i)) return std::move(*bad);
    auto order = orderformulas(reads_);
    if (const auto* cycle = std::get_if<formulacycle>(&order)) return cyclefailure(*cycle);
    assemble(std::get<std::vector<std::size_t>>(order));
    return std::move(program_);
  }

 private:
  using slot = formulaprogram::slot;

  // Whether the record may have a formula: a field of the form's own that
  // no earlier formula fills.
  std::optional<formulafailure> targetfault(std::size_t i) const {
    const rec::formula& r = records_[i];
    const std::string target = formulanametext(r.name);
    if (calcfieldof(r.name) || isoperand(r.name))
      return atname(r, target + " is a calculator field");
    if (!fields_.contains(r.name)) return atname(r, "no field record for " + target);
    if (formulaof_.at(r.name) != i) return atname(r, "a second formula for " + target);
    return std::nullopt;
  }

  std::optional<formulafailure> compile(std::size_t i) {
    if (auto bad = targetfault(i)) return bad;
    const rec::formula& r = records_[i];
    auto compiled = compileformula(r.text);
    if (const auto* bad = std::get_if<formulaerror>(&compiled))
      return attext(r, bad->at, bad->reason);
    codes_.push_back(std::move(std::get<compiledformula>(compiled)));
    if (codes_.back().text && db_.fieldof(r.name)->type != fieldtype::str)
      return attext(r, 0, "a text formula for the number field " + formulanametext(r.name));
    return bind(i, codes_.back());
  }

  // Each constant computed once, in file order, from numbers and the
  // constants before it.
  std::optional<formulafailure> constants() {
    for (const rec::constant& c : db_.all<rec::constant>()) {
      const std::string shown = formulanametext(c.name);
      if (fields_.contains(c.name) || calcfieldof(c.name))
        return atname(c, shown + " names a field");
      if (constants_.contains(c.name)) return atname(c, "a second constant " + shown);
      auto compiled = compileformula(c.text);
      if (const auto* bad = std::get_if<formulaerror>(&compiled))
        return attext(c, bad->at, bad->reason);
      const compiledformula& code = std::get<compiledformula>(compiled);
      if (code.text) return attext(c, 0, "a constant is a number, not a text");
      // The names number the values in the order they first appear.
      std::vector<double> values;
      for (const formulaname& n : code.names) {
        const auto it = constants_.find(n.name);
        if (it == constants_.end())
          return attext(c, n.at,
                        "a constant reads only earlier constants, not " + formulanametext(n.name));
        values.push_back(it->second);
      }
      std::vector<double> stack(std::max<std::size_t>(code.stackdepth, 1));
      std::optional<double> value;
      try {
        value = runformula(code, values, stack);
      } catch (const std::exception&) {
        return attext(c, 0, "the constant's value is out of range");
      }
      constants_.emplace(c.name, value.value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    return std::nullopt;
  }

  // The slots a range reads: its fields in form order, text fields and the
  // clock left out.
  std::optional<formulafailure> bindrange(std::size_t i, compiledformula& code, formularange& r) {
    std::array<std::uint32_t, 2> ends{};
    for (std::size_t k = 0; k < 2; ++k) {
      const formulaname& n = code.names[k == 0 ? r.first : r.last];
      const auto it = fieldnumber_.find(n.name);
      if (it == fieldnumber_.end())
        return attext(records_[i], n.at,
                      "a range runs between fields; " + formulanametext(n.name) + " is no field");
      ends[k] = it->second;
    }
    const auto [low, high] = std::minmax(ends[0], ends[1]);
    const std::size_t at = code.names[r.first].at;
    for (std::uint32_t k = low; k <= high; ++k) {
      const rec::field& f = db_.fields()[k];
      const auto calc = calcfieldof(f.name);
      if (f.type == fieldtype::str || calc == calcfield::date || calc == calcfield::time) continue;
      if (const auto fo = formulaof_.find(f.name); fo != formulaof_.end()) {
        r.slots.push_back(fo->second);
        reads_[i].push_back(fo->second);
        continue;
      }
      const auto s = slotof({f.name, at});
      if (const auto* why = std::get_if<std::string>(&s)) return attext(records_[i], at, *why);
      r.slots.push_back(std::get<std::uint32_t>(s));
    }
    code.stackdepth += r.slots.size();
    rangereads_ += r.slots.size();
    if (rangereads_ > maxrangereads)
      return attext(records_[i], at,
                    "the ranges read more than " + std::to_string(maxrangereads) + " fields");
    return std::nullopt;
  }

  // Binds each of the formula's names to its slot (different names have
  // different slots) and notes the formulas it reads.
  std::optional<formulafailure> bind(std::size_t i, compiledformula& code) {
    std::vector<std::uint32_t> bound;
    for (const formulaname& n : code.names) {
      if (const auto f = formulaof_.find(n.name); f != formulaof_.end()) {
        bound.push_back(f->second);
        reads_[i].push_back(f->second);
        continue;
      }
      const auto s = slotof(n);
      if (const auto* why = std::get_if<std::string>(&s)) return attext(records_[i], n.at, *why);
      bound.push_back(std::get<std::uint32_t>(s));
    }
    for (formulastep& s : code.steps) {
      if (s.op == formulaop::name || s.op == formulaop::blankname || s.op == formulaop::isblank ||
          s.op == formulaop::nametext)
        s.arg = bound[s.arg];
      if (s.op == formulaop::nametext) program_->slots_[s.arg].joined = true;
    }
    for (formularange& r : code.ranges)
      if (auto bad = bindrange(i, code, r)) return bad;
    return std::nullopt;
  }

  // The slot of a name that no formula fills, a calculator field or an input
  // field; or why it has none.
  std::variant<std::uint32_t, std::string> slotof(const formulaname& n) {
    const std::string shown = formulanametext(n.name);
    auto& slots = program_->slots_;
    if (const auto c = constants_.find(n.name); c != constants_.end()) {
      auto [at, added] = slotof_.emplace(n.name, static_cast<std::uint32_t>(slots.size()));
      if (added) {
        slots.push_back({formulaprogram::source::constant, n.name});
        slots.back().fixed = c->second;
      }
      return at->second;
    }
    const auto field = calcfieldof(n.name);
    if (field == calcfield::date || field == calcfield::time)
      return "the clock field " + shown + " has no number";
    // The memory is there whether the form shows it or not.
    if (field != calcfield::memory && !fields_.contains(n.name)) return "unknown name " + shown;
    auto [at, added] = slotof_.emplace(n.name, static_cast<std::uint32_t>(slots.size()));
    if (added)
      slots.push_back(field ? slot{formulaprogram::source::calculator, n.name, *field}
                            : slot{formulaprogram::source::input, n.name, calcfield::memory,
                                   *db_.idof(n.name)});
    return at->second;
  }

  // Named from its first formula, at that formula's read of the next.
  formulafailure cyclefailure(const formulacycle& cycle) const {
    const rec::formula& first = records_[cycle.members[0]];
    const std::string_view second = records_[cycle.members[1]].name;
    std::string path;
    for (std::size_t m : cycle.members)
      path += (path.empty() ? "" : " -> ") + formulanametext(records_[m].name);
    const auto& names = codes_[cycle.members[0]].names;
    const auto ref = std::find_if(names.begin(), names.end(),
                                  [&](const formulaname& n) { return n.name == second; });
    // Through a range the field read may be none of the formula's names.
    return attext(first, ref == names.end() ? 0 : ref->at,
                  "the formula depends on itself: " + path);
  }

  // The formulas in their order, the lookup by name and the buffers.
  void assemble(const std::vector<std::size_t>& order) {
    formulaprogram& p = *program_;
    std::size_t depth = 1;
    for (std::size_t i : order) {
      depth = std::max(depth, codes_[i].stackdepth);
      const bool text = codes_[i].text;
      p.entries_.push_back({std::move(codes_[i]), static_cast<std::uint32_t>(i)});
      p.byname_.push_back({records_[i].name, static_cast<std::uint32_t>(i), text});
    }
    std::sort(p.byname_.begin(), p.byname_.end(),
              [](const auto& a, const auto& b) { return shorterorbefore(a.field, b.field); });
    p.values_.assign(p.slots_.size(), 0.0);
    p.whys_.assign(records_.size(), {});
    p.stack_.assign(depth, 0.0);
    p.shown_.assign(p.slots_.size(), std::string());
    p.texted_.assign(p.slots_.size(), 0);
    p.hastexts_ =
        std::any_of(p.byname_.begin(), p.byname_.end(), [](const auto& n) { return n.text; });
  }

  const formdb& db_;
  std::span<const rec::formula> records_;
  std::unordered_set<std::string_view> fields_;
  std::unordered_map<std::string_view, std::uint32_t> formulaof_;
  std::unordered_map<std::string, std::uint32_t> slotof_;
  std::unordered_map<std::string_view, std::uint32_t> fieldnumber_;  // the first field of a name
  std::unordered_map<std::string, double> constants_;
  std::size_t rangereads_ = 0;                   // the fields all ranges read, so far
  std::vector<compiledformula> codes_;           // by record
  std::vector<std::vector<std::size_t>> reads_;  // the formulas each record's formula reads
  std::shared_ptr<formulaprogram> program_ = std::make_shared<formulaprogram>();
};

std::optional<formulafailure> compileformulas(formdb& db) {
  db.setformulaprogram(nullptr);
  if (db.formulas().empty() && db.all<rec::constant>().empty()) return std::nullopt;
  auto loaded = formulaloader(db).load();
  if (auto* bad = std::get_if<formulafailure>(&loaded)) return std::move(*bad);
  // Constants alone are checked, and nothing reads them.
  if (!db.formulas().empty())
    db.setformulaprogram(std::move(std::get<std::shared_ptr<formulaprogram>>(loaded)));
  return std::nullopt;
}

void formulaprogram::evaluate(const formdb& db) {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  stoppedin_.reset();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const slot& s = slots_[i];
    std::optional<double> v;
    if (s.from == source::input) {
      if (const auto text = db.textof(s.input)) v = parsereal(*text);
    } else if (s.from == source::calculator) {
      v = calcnumber(db, s.field);
    } else if (s.from == source::constant) {
      v = s.fixed;
    }
    values_[i] = v.value_or(none);
  }
  showntexts(db);
  for (const entry& e : entries_) {
    stoppedin_ = e.result;
    texts_.shown = shown_;
    const auto r = runformula(e.code, values_, stack_, &whys_[e.result], texts_);
    if (e.code.text) {
      shown_[e.result] = r ? texts_.result : std::string();
      texted_[e.result] = r.has_value();
      values_[e.result] = none;  // no number for the formulas that read it
    } else {
      values_[e.result] = r.value_or(none);
      if (slots_[e.result].joined) showresult(db, e);
    }
  }
  stoppedin_.reset();
}

// The shown texts of the fields that formulas join, formulas' aside.
void formulaprogram::showntexts(const formdb& db) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const slot& s = slots_[i];
    if (!s.joined || s.from == source::formula) continue;
    if (s.from == source::input) {
      shown_[i] = std::string(db.textof(s.input).value_or(std::string_view()));
    } else if (s.from == source::calculator) {
      shown_[i] = calcvalue(db, clockface{}, s.name).value_or(std::string());
    } else {
      shown_[i] = std::isnan(s.fixed) ? std::string() : std::string(formatreal(s.fixed).view());
    }
  }
}

// What a formula's field shows of its number, for the formulas that join it.
void formulaprogram::showresult(const formdb& db, const entry& e) {
  const double v = values_[e.result];
  const fieldformats* formats = db.formats();
  const numberformat* code = formats ? formats->of(slots_[e.result].name) : nullptr;
  if (std::isnan(v))
    shown_[e.result].clear();
  else
    shown_[e.result] = code ? formatnumber(v, *code) : std::string(formatreal(v).view());
}

std::optional<formulaprogram::shownresult> formulaprogram::lookup(std::string_view field) const {
  const named* it = find(field);
  if (!it) return std::nullopt;
  const double v = values_[it->result];
  return shownresult{std::isnan(v) ? std::nullopt : std::optional<double>(v), it->format};
}

void formulaprogram::setformat(std::string_view field, const numberformat* format) {
  if (field.empty()) {
    for (named& n : byname_) n.format = nullptr;
    return;
  }
  if (const named* it = find(field))
    byname_[static_cast<std::size_t>(it - byname_.data())].format = format;
}

std::optional<std::string_view> formulaprogram::textof(std::string_view field) const {
  if (!hastexts_) return std::nullopt;
  const named* it = find(field);
  if (!it || !it->text) return std::nullopt;
  return std::string_view(shown_[it->result]);
}

const formulaprogram::named* formulaprogram::find(std::string_view field) const {
  const auto it = std::lower_bound(
      byname_.begin(), byname_.end(), field,
      [](const named& n, std::string_view f) { return shorterorbefore(n.field, f); });
  return it == byname_.end() || it->field != field ? nullptr : &*it;
}

std::optional<std::optional<double>> formulaprogram::resultof(std::string_view field) const {
  const named* it = find(field);
  if (!it) return std::nullopt;
  const double v = values_[it->result];
  if (std::isnan(v)) return std::optional<double>{};
  return std::optional<double>{v};
}

std::optional<formulaprogram::noresult> formulaprogram::whynone(std::string_view field) const {
  const named* it = find(field);
  if (!it || !std::isnan(values_[it->result])) return std::nullopt;
  if (it->text && texted_[it->result]) return std::nullopt;
  const formulawhy& why = whys_[it->result];
  if (why.reason != formulanoresult::novalue)
    return noresult{why.reason, std::string(formulanoresulttext(why.reason))};
  const slot& s = slots_[why.name];
  return noresult{why.reason, formulanametext(s.name) +
                                  (s.from == source::input ? " has no value" : " has no result")};
}

void evaluateformulas(formdb& db) {
  if (auto* program = db.compiledformulas()) program->evaluate(db);
}

}  // namespace quintaro
