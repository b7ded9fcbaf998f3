#include "formdb/formdb.h"

#include "formdb/overloaded.h"

namespace quintaro {

void formdb::add(rec::record r) {
  std::visit(overloaded{
                 [&](rec::insmode& x) { insmodes_.push_back(x); },
                 [&](rec::actfield& x) { actfields_.push_back(std::move(x)); },
                 [&](rec::screen& x) { screens_.push_back(std::move(x)); },
                 [&](rec::value& x) { values_.push_back(std::move(x)); },
                 [&](rec::field& x) { fields_.push_back(std::move(x)); },
                 [&](rec::txtfield& x) { txtfields_.push_back(std::move(x)); },
                 [&](rec::windowsize& x) { windowsizes_.push_back(x); },
                 [&](rec::notopline& x) { notoplines_.push_back(x); },
                 [&](rec::windowstart& x) { windowstarts_.push_back(x); },
                 [&](rec::mycursord& x) { mycursords_.push_back(x); },
                 [&](rec::lineinpstate& x) { lineinpstates_.push_back(std::move(x)); },
                 [&](rec::lineinpflag& x) { lineinpflags_.push_back(x); },
                 [&](rec::formula& x) { formulas_.push_back(std::move(x)); },
             },
             r.kind);
}

void formdb::recordinsmode() {
  insmodes_.push_back({});
}
void formdb::recordactfield(fieldname name) {
  actfields_.push_back({std::move(name)});
}
void formdb::recordvalue(fieldname name, std::string text) {
  values_.push_back({std::move(name), std::move(text)});
}
void formdb::recordnotopline() {
  notoplines_.push_back({});
}

void formdb::removeactfields() {
  actfields_.clear();
}
void formdb::removevalues(std::string_view name) {
  std::erase_if(values_, [&](const rec::value& v) { return v.name == name; });
}
void formdb::removenotoplines() {
  notoplines_.clear();
}
bool formdb::removeinsmode() {
  if (insmodes_.empty()) return false;
  insmodes_.erase(insmodes_.begin());
  return true;
}

std::optional<std::string_view> formdb::activefield() const noexcept {
  if (actfields_.empty()) return std::nullopt;
  return actfields_.front().name;
}

std::optional<rec::field> formdb::activefieldrecord() const {
  const auto name = activefield();
  if (!name) return std::nullopt;
  return fieldof(*name);
}

std::optional<std::string_view> formdb::textof(std::string_view name) const noexcept {
  for (const auto& v : values_)
    if (v.name == name) return v.text;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldof(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return f;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldat(int row, int col) const {
  for (const auto& f : fields_)
    if (f.row == row && f.col == col) return f;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldcovering(int row, int col) const {
  for (const auto& f : fields_)
    if (f.row == row && f.col <= col && col < f.col + f.length) return f;
  return std::nullopt;
}

std::optional<rec::windowsize> formdb::windowsize() const noexcept {
  if (windowsizes_.empty()) return std::nullopt;
  return windowsizes_.front();
}

bool formdb::hasformula(std::string_view name) const noexcept {
  for (const auto& f : formulas_)
    if (f.name == name) return true;
  return false;
}

void formdb::setstatusmode(statusmode mode) {
  removenotoplines();
  if (mode == "off") recordnotopline();
}

}  // namespace quintaro
