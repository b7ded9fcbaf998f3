#include "formdb/formdb.h"

#include <type_traits>
#include <utility>

namespace quintaro {

void formdb::add(rec::record r) {
  std::visit([this](auto& x) { of<std::decay_t<decltype(x)>>().push_back(std::move(x)); }, r.kind);
}

void formdb::recordinsmode() {
  of<rec::insmode>().push_back({});
}
void formdb::recordactfield(fieldname name) {
  of<rec::actfield>().push_back({std::move(name)});
}
void formdb::recordvalue(fieldname name, std::string text) {
  of<rec::value>().push_back({std::move(name), std::move(text)});
}
void formdb::recordnotopline() {
  of<rec::notopline>().push_back({});
}

void formdb::removeactfields() {
  of<rec::actfield>().clear();
}
void formdb::removevalues(std::string_view name) {
  std::erase_if(of<rec::value>(), [&](const rec::value& v) { return v.name == name; });
}
void formdb::removenotoplines() {
  of<rec::notopline>().clear();
}
bool formdb::removeinsmode() {
  if (of<rec::insmode>().empty()) return false;
  of<rec::insmode>().erase(of<rec::insmode>().begin());
  return true;
}

std::optional<std::string_view> formdb::activefield() const noexcept {
  if (of<rec::actfield>().empty()) return std::nullopt;
  return of<rec::actfield>().front().name;
}

std::optional<rec::field> formdb::activefieldrecord() const {
  const auto name = activefield();
  if (!name) return std::nullopt;
  return fieldof(*name);
}

std::optional<std::string_view> formdb::textof(std::string_view name) const noexcept {
  for (const auto& v : of<rec::value>())
    if (v.name == name) return v.text;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldof(std::string_view name) const {
  for (const auto& f : of<rec::field>())
    if (f.name == name) return f;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldat(int row, int col) const {
  for (const auto& f : of<rec::field>())
    if (f.row == row && f.col == col) return f;
  return std::nullopt;
}

std::optional<rec::field> formdb::fieldcovering(int row, int col) const {
  for (const auto& f : of<rec::field>())
    if (f.row == row && f.col <= col && col < f.col + f.length) return f;
  return std::nullopt;
}

std::optional<rec::windowsize> formdb::windowsize() const noexcept {
  if (of<rec::windowsize>().empty()) return std::nullopt;
  return of<rec::windowsize>().front();
}

bool formdb::hasformula(std::string_view name) const noexcept {
  for (const auto& f : of<rec::formula>())
    if (f.name == name) return true;
  return false;
}

void formdb::setstatusmode(statusmode mode) {
  removenotoplines();
  if (mode == "off") recordnotopline();
}

}  // namespace quintaro
