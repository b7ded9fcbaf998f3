#include "scrhnd/changedfields.h"

#include <algorithm>
#include <tuple>

#include "calc/calcfields.h"

namespace quintaro {

namespace {

bool sameface(const clockface& a, const clockface& b) noexcept {
  return a.month == b.month && a.day == b.day && a.hours == b.hours && a.minutes == b.minutes;
}

// Whether every field and fixed text has its cells to itself.
bool cellsapart(const formdb& db) {
  struct run {
    int row, start, end;
  };
  std::vector<run> runs;
  for (const rec::field& f : db.fields())
    if (f.length > 0) runs.push_back({f.row, f.col, f.col + f.length});
  for (const rec::txtfield& t : db.txtfields())
    if (t.length > 0) runs.push_back({t.row, t.col, t.col + t.length});
  std::sort(runs.begin(), runs.end(), [](const run& a, const run& b) {
    return std::tie(a.row, a.start) < std::tie(b.row, b.start);
  });
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (runs[i].row == runs[i - 1].row && runs[i].start < runs[i - 1].end) return false;
  return true;
}

}  // namespace

void changedfields::mark(std::size_t field) {
  marked_.push_back(static_cast<std::uint32_t>(field));
}

void changedfields::bind(const formdb& db) {
  const auto fields = db.fields();
  bindings_.assign(fields.size(), {});
  depends_.assign(fields.size(), depends::own);
  byname_.clear();
  for (std::uint32_t i = 0; i < fields.size(); ++i) {
    const std::string_view name = fields[i].name;
    binding& b = bindings_[i];
    // Every field's name has an id: adding the field gave it one.
    b.name = db.idof(name).value_or(formdb::nameid{});
    if (byname_.size() <= b.name.index) byname_.resize(b.name.index + 1);
    byname_[b.name.index].push_back(i);
    const auto calc = calcfieldof(name);
    if (db.hasformula(name))
      depends_[i] = depends::formula;
    else if (!calc)
      b.plain = true;
    else if (*calc == calcfield::memory)
      depends_[i] = depends::memory;
    else if (*calc == calcfield::date || *calc == calcfield::time)
      depends_[i] = depends::clock;
    else
      depends_[i] = *calc == calcfield::pi ? depends::nothing : depends::operands;
  }
  apart_ = cellsapart(db);
  firstno_ = secondno_ = memory_ = std::nullopt;
}

void changedfields::addwhere(depends d) {
  for (std::uint32_t i = 0; i < depends_.size(); ++i)
    if (depends_[i] == d) due_.push_back(i);
}

void changedfields::addnamed(formdb::nameid name) {
  if (name.index < byname_.size())
    due_.insert(due_.end(), byname_[name.index].begin(), byname_[name.index].end());
}

const std::vector<std::uint32_t>& changedfields::due(formdb& db, const console& con,
                                                     const clockface& now) {
  const layout current{con.openings(), con.currentwindow(), db.fields().size(),
                       db.txtfields().size()};
  if (layout_ != current) {
    layout_ = current;
    bind(db);
    all_ = true;
  }
  const std::vector<formdb::nameid> changed = db.takechangednames();
  if (all_ || !apart_) {
    all_ = false;
    marked_.clear();
    clock_ = now;
    due_.resize(bindings_.size());
    for (std::uint32_t i = 0; i < due_.size(); ++i) due_[i] = i;
    return due_;
  }
  const std::size_t before = due_.size();
  if (!changed.empty()) {
    // Names that no record carried at the last look may have one now.
    if (!firstno_) firstno_ = db.idof("FirstNo");
    if (!secondno_) secondno_ = db.idof("SecondNo");
    if (!memory_) memory_ = db.idof("Memory");
    bool operands = false, memory = false;
    for (const formdb::nameid name : changed) {
      addnamed(name);
      operands = operands || (firstno_ && name.index == firstno_->index) ||
                 (secondno_ && name.index == secondno_->index);
      memory = memory || (memory_ && name.index == memory_->index);
    }
    if (operands) addwhere(depends::operands);
    if (memory) addwhere(depends::memory);
    if (db.compiledformulas() != nullptr) addwhere(depends::formula);
  }
  if (!clock_ || !sameface(*clock_, now)) {
    clock_ = now;
    addwhere(depends::clock);
  }
  for (const std::uint32_t i : marked_)
    if (i < bindings_.size()) due_.push_back(i);
  marked_.clear();
  if (due_.size() != before) {
    std::sort(due_.begin(), due_.end());
    due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
  }
  return due_;
}

}  // namespace quintaro
