#include "scrhnd/changedfields.h"

#include <algorithm>
#include <tuple>

#include "calc/calcfields.h"
#include "calc/fieldformats.h"

namespace quintaro {

namespace {

bool sameface(const clockface& a, const clockface& b) noexcept {
  return a.month == b.month && a.day == b.day && a.hours == b.hours && a.minutes == b.minutes;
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
      // A format for it would be the value's business: found by name then.
      b.plain = db.formats() == nullptr || db.formats()->of(name) == nullptr;
    else if (*calc == calcfield::memory)
      depends_[i] = depends::memory;
    else if (*calc == calcfield::date || *calc == calcfield::time)
      depends_[i] = depends::clock;
    else
      depends_[i] = *calc == calcfield::pi ? depends::nothing : depends::operands;
  }
  group(fields);
  firstno_ = secondno_ = memory_ = std::nullopt;
}

void changedfields::group(std::span<const rec::field> fields) {
  // Runs that overlap, directly or through others, form one merged stretch
  // of a row: sorted by start, a run joins the stretch before it when it
  // starts before that stretch's end.
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < fields.size(); ++i)
    if (fields[i].length > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(fields[a].row, fields[a].col) < std::tie(fields[b].row, fields[b].col);
  });
  groupof_.assign(fields.size(), nogroup);
  groups_.clear();
  std::size_t first = 0;
  int reach = 0;
  const auto close = [&](std::size_t end) {
    if (end - first < 2) return;
    std::vector<std::uint32_t>& members =
        groups_.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(first),
                             order.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(members.begin(), members.end());
    for (const std::uint32_t i : members)
      groupof_[i] = static_cast<std::uint32_t>(groups_.size() - 1);
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const rec::field& f = fields[order[k]];
    if (k == 0 || f.row != fields[order[k - 1]].row || f.col >= reach) {
      close(k);
      first = k;
      reach = f.col + f.length;
    }
    reach = std::max(reach, f.col + f.length);
  }
  close(order.size());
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
    // Bound when a pass first needs to know: the first pass writes all.
    bindings_.clear();
    all_ = true;
  }
  const std::vector<formdb::nameid> changed = db.takechangednames();
  if (all_) {
    all_ = false;
    marked_.clear();
    clock_ = now;
    due_.resize(current.fields);
    for (std::uint32_t i = 0; i < due_.size(); ++i) due_[i] = i;
    return due_;
  }
  const bool newminute = !clock_ || !sameface(*clock_, now);
  if (changed.empty() && marked_.empty() && !newminute) return due_;
  if (bindings_.size() != current.fields) bind(db);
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
  if (newminute) {
    clock_ = now;
    addwhere(depends::clock);
  }
  for (const std::uint32_t i : marked_)
    if (i < bindings_.size()) due_.push_back(i);
  marked_.clear();
  if (due_.size() != before) {
    // Fields that share cells are written together, in stored order, so
    // that their cells end as a whole pass leaves them.
    for (std::size_t k = before, end = due_.size(); k < end; ++k)
      if (const std::uint32_t g = groupof_[due_[k]]; g != nogroup)
        due_.insert(due_.end(), groups_[g].begin(), groups_[g].end());
    std::sort(due_.begin(), due_.end());
    due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
  }
  return due_;
}

}  // namespace quintaro
