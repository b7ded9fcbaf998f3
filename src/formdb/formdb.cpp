/*
 * Stores form records by kind, beside a table of names that spares lookups by name a scan. A name
 * gets an index at first mention; its entry holds its first field, iterators to its value records
 * and flags. Values enter through recordvalue and leave through removevalues, which keep records
 * and entries in step. Cell lookups use an index built on demand and dropped when a field is
 * added. Text changes are queued separately for takechangednames and firstrefused, so each handles
 * only what changed since its last call.
 */
#include "formdb/formdb.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

#include "formdb/cellindex.h"

namespace quintaro {

formdb::formdb(const formdb& other)
    : records_(other.records_),
      ids_(other.ids_),
      names_(other.names_),
      cells_(other.cells_),
      check_(other.check_),
      refused_(other.refused_),
      unchecked_(other.unchecked_),
      changed_(other.changed_),
      program_(other.program_),
      formats_(other.formats_) {
  // The copied iterators still point into the other object's records. Walking the new records in
  // order relinks them and keeps each name's earliest value in front.
  for (nameentry& entry : names_) entry.values.clear();
  auto& values = of<rec::value>();
  for (auto it = values.begin(); it != values.end(); ++it)
    names_[ids_.find(it->name)->second].values.push_back(it);
}

formdb& formdb::operator=(const formdb& other) {
  // The copy is complete before this object is touched, so a copy that throws leaves it unchanged.
  if (this != &other) *this = formdb(other);
  return *this;
}

// The new id is the table's size before it grows, so ids are indexes into names_. Adding another
// name may move the entries and end the returned reference.
formdb::nameentry& formdb::entryfor(std::string_view name) {
  const auto it = ids_.find(name);
  if (it != ids_.end()) return names_[it->second];
  ids_.emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
  return names_.emplace_back();
}

// Each flag keeps an id from entering its queue twice; the two queues are emptied at different
// times.
void formdb::textchanged(nameentry& entry, std::uint32_t id) {
  if (!entry.changed) {
    entry.changed = true;
    changed_.push_back({id});
  }
  if (entry.unchecked) return;
  entry.unchecked = true;
  unchecked_.push_back(id);
}

std::vector<formdb::nameid> formdb::takechangednames() {
  // Clearing the flags lets a later change queue the name again.
  for (const nameid id : changed_) names_[id.index].changed = false;
  return std::exchange(changed_, {});
}

void formdb::add(rec::record r) {
  std::visit(
      [this](auto& x) {
        using kind = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<kind, rec::value>) {
          recordvalue(std::move(x.name), std::move(x.text));
        } else {
          if constexpr (std::is_same_v<kind, rec::field>) {
            nameentry& entry = entryfor(x.name);
            if (entry.firstfield == nofield) {
              // The size before push_back is the number this field will get. Later fields of the
              // same name leave it alone.
              entry.firstfield = static_cast<std::uint32_t>(of<rec::field>().size());
              textchanged(entry, static_cast<std::uint32_t>(&entry - names_.data()));
            }
            cells_.reset();
          }
          if constexpr (std::is_same_v<kind, rec::formula>) entryfor(x.name).formula = true;
          if constexpr (std::is_same_v<kind, rec::notab>) entryfor(x.name).notab = true;
          of<kind>().push_back(std::move(x));
        }
      },
      r.kind);
}

void formdb::recordinsmode() {
  of<rec::insmode>().push_back({});
}
void formdb::recordactfield(fieldname name) {
  of<rec::actfield>().push_back({std::move(name)});
}
void formdb::recordvalue(fieldname name, std::string text) {
  // The entry is looked up before the name is moved into the record.
  nameentry& entry = entryfor(name);
  auto& values = of<rec::value>();
  values.push_back({std::move(name), std::move(text)});
  entry.values.push_back(std::prev(values.end()));
  // A later record of the name changes nothing that a lookup sees.
  if (entry.values.size() == 1)
    textchanged(entry, static_cast<std::uint32_t>(&entry - names_.data()));
}
void formdb::recordnotopline() {
  of<rec::notopline>().push_back({});
}

void formdb::removeactfields() {
  of<rec::actfield>().clear();
}
// Uses idof so that an unknown name gets no entry. The stored iterators allow erasing without a
// scan, and a name without values reports no change.
void formdb::removevalues(std::string_view name) {
  const auto id = idof(name);
  if (!id) return;
  nameentry& entry = names_[id->index];
  if (entry.values.empty()) return;
  for (const auto it : entry.values) of<rec::value>().erase(it);
  entry.values.clear();
  textchanged(entry, id->index);
}
void formdb::removenotoplines() {
  of<rec::notopline>().clear();
}
bool formdb::removeinsmode() {
  if (of<rec::insmode>().empty()) return false;
  of<rec::insmode>().erase(of<rec::insmode>().begin());
  return true;
}

// The view points into the first record and ends when that record is removed.
std::optional<std::string_view> formdb::activefield() const noexcept {
  if (of<rec::actfield>().empty()) return std::nullopt;
  return of<rec::actfield>().front().name;
}

std::optional<rec::field> formdb::activefieldrecord() const {
  const auto name = activefield();
  if (!name) return std::nullopt;
  return fieldof(*name);
}

std::optional<formdb::nameid> formdb::idof(std::string_view name) const noexcept {
  const auto it = ids_.find(name);
  if (it == ids_.end()) return std::nullopt;
  return nameid{it->second};
}

// The oldest value wins. The index is not checked, so the id must come from this database.
std::optional<std::string_view> formdb::textof(nameid name) const noexcept {
  const nameentry& entry = names_[name.index];
  if (entry.values.empty()) return std::nullopt;
  return entry.values.front()->text;
}

std::optional<std::string_view> formdb::textof(std::string_view name) const noexcept {
  const auto id = idof(name);
  if (!id) return std::nullopt;
  return textof(*id);
}

std::optional<rec::field> formdb::fieldof(std::string_view name) const {
  const auto id = idof(name);
  if (!id || names_[id->index].firstfield == nofield) return std::nullopt;
  return fields()[names_[id->index].firstfield];
}

// The reference holds only until the next field is added, which resets cells_.
const cellindex& formdb::cells() const {
  if (!cells_) cells_ = std::make_shared<const cellindex>(fields());
  return *cells_;
}

std::optional<std::size_t> formdb::fieldnumberat(int row, int col) const {
  return cells().startingat(row, col);
}

std::optional<std::size_t> formdb::fieldnumbercovering(int row, int col) const {
  return cells().covering(row, col);
}

std::optional<std::size_t> formdb::fieldnumberafter(int row, int col) const {
  return cells().after(fields(), row, col);
}

std::optional<rec::field> formdb::fieldat(int row, int col) const {
  const auto i = fieldnumberat(row, col);
  if (!i) return std::nullopt;
  return fields()[*i];
}

std::optional<rec::field> formdb::fieldcovering(int row, int col) const {
  const auto i = fieldnumbercovering(row, col);
  if (!i) return std::nullopt;
  return fields()[*i];
}

std::optional<std::size_t> formdb::firstrefused(std::size_t count, textcheck check) const {
  // Earlier verdicts belong to another check, so every name is queued afresh.
  if (check != check_) {
    check_ = check;
    refused_.clear();
    unchecked_.clear();
    for (std::uint32_t id = 0; id < names_.size(); ++id) {
      names_[id].unchecked = true;
      unchecked_.push_back(id);
    }
  }
  for (const std::uint32_t id : unchecked_) {
    const nameentry& entry = names_[id];
    entry.unchecked = false;
    // Only a name's first field is judged, and a name without a value counts as not refused.
    if (entry.firstfield == nofield) continue;
    if (!entry.values.empty() &&
        !check(fields()[entry.firstfield].type, entry.values.front()->text))
      refused_.insert(entry.firstfield);
    else
      refused_.erase(entry.firstfield);
  }
  unchecked_.clear();
  // The lowest refused number decides: with 4 and 9 refused, a count of 5 gives 4 and a count of 4
  // gives nothing.
  if (refused_.empty() || *refused_.begin() >= count) return std::nullopt;
  return *refused_.begin();
}

std::optional<rec::windowsize> formdb::windowsize() const noexcept {
  if (of<rec::windowsize>().empty()) return std::nullopt;
  return of<rec::windowsize>().front();
}

// A name without an entry is a tab stop too.
bool formdb::tabstop(std::string_view name) const noexcept {
  if (!hasnotab()) return true;
  const auto id = idof(name);
  return !id || !names_[id->index].notab;
}

// Goes by stored order, not by position on the screen.
std::optional<std::size_t> formdb::firsttabstop() const noexcept {
  const auto all = fields();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (tabstop(all[i].name)) return i;
  return std::nullopt;
}

bool formdb::hasformula(std::string_view name) const noexcept {
  const auto id = idof(name);
  return id && names_[id->index].formula;
}

// Clearing first leaves at most one such record, however often "off" is set; other modes leave
// none.
void formdb::setstatusmode(statusmode mode) {
  removenotoplines();
  if (mode == "off") recordnotopline();
}

}  // namespace quintaro
