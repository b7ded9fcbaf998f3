#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "formdb/formdb.h"
#include "formdb/overloaded.h"

// Records written back in their line form, for the loader's tests and its
// fuzz target.
namespace quintaro::testing {

// A string argument as it stands, in double quotes: a table row states the
// loaded text in one string.
inline std::string plainstring(const std::string& s) {
  return "\"" + s + "\"";
}

// A string argument written so that the loader reads back exactly `s`.
inline std::string escapedstring(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\\' || c == '"' || c == '\n') out += '\\';
    out += c == '\n' ? 'n' : c;
  }
  return out + "\"";
}

inline const char* typeword(fieldtype t) {
  switch (t) {
    case fieldtype::int_:
      return "int";
    case fieldtype::str:
      return "str";
    case fieldtype::real:
      return "real";
  }
  return "?";
}

// The record as a form file line would say it; `quote` writes each string
// argument. A screen record without its nested record shows "null".
template <class quoter>
std::string recordline(const rec::record& r, quoter quote) {
  auto n = [](int i) { return std::to_string(i); };
  return std::visit(
      overloaded{
          [](const rec::insmode&) -> std::string { return "insmode"; },
          [&](const rec::actfield& x) { return "actfield(" + quote(x.name) + ")"; },
          [&](const rec::screen& x) {
            return "screen(" + quote(x.name) + "," +
                   (x.nested ? recordline(*x.nested, quote) : "null") + ")";
          },
          [&](const rec::value& x) { return "value(" + quote(x.name) + "," + quote(x.text) + ")"; },
          [&](const rec::field& x) {
            return "field(" + quote(x.name) + "," + typeword(x.type) + "," + n(x.row) + "," +
                   n(x.col) + "," + n(x.length) + ")";
          },
          [&](const rec::txtfield& x) {
            return "txtfield(" + n(x.row) + "," + n(x.col) + "," + n(x.length) + "," +
                   quote(x.text) + ")";
          },
          [&](const rec::windowsize& x) {
            return "windowsize(" + n(x.rows) + "," + n(x.cols) + ")";
          },
          [](const rec::notopline&) -> std::string { return "notopline"; },
          [&](const rec::windowstart& x) {
            return "windowstart(" + n(x.row) + "," + n(x.col) + ")";
          },
          [&](const rec::mycursord& x) { return "mycursord(" + n(x.row) + "," + n(x.col) + ")"; },
          [&](const rec::lineinpstate& x) {
            return "lineinpstate(" + quote(x.text) + "," + n(x.col) + ")";
          },
          [](const rec::lineinpflag&) -> std::string { return "lineinpflag"; },
          [&](const rec::formula& x) {
            return "formula(" + quote(x.name) + "," + quote(x.text) + ")";
          },
          [&](const rec::format& x) {
            return "format(" + quote(x.name) + "," + quote(x.text) + ")";
          },
          [&](const rec::constant& x) {
            return "const(" + quote(x.name) + "," + quote(x.text) + ")";
          },
          [&](const rec::notab& x) { return "notab(" + quote(x.name) + ")"; },
      },
      r.kind);
}

// Calls `visit` with every record of the database, kind by kind in the order
// of rec::anykind, each kind in stored order.
template <class visitor, std::size_t... index>
void forallrecords(const formdb& db, visitor visit, std::index_sequence<index...>) {
  (
      [&] {
        for (const auto& x : db.all<std::variant_alternative_t<index, rec::anykind>>())
          visit(rec::record{x});
      }(),
      ...);
}
template <class visitor>
void forallrecords(const formdb& db, visitor visit) {
  forallrecords(db, visit, std::make_index_sequence<std::variant_size_v<rec::anykind>>{});
}

}  // namespace quintaro::testing
