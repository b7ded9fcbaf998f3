#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "calc/calcvalue.h"
#include "console/console.h"
#include "formdb/formdb.h"

namespace quintaro {

// The fields a repaint has to write: those whose shown text or look may have
// changed since a pass last wrote them. A field's text changes with its own
// name's text; a calculator result's with the operands, the memory's with
// the memory, the clock's with the minute shown; a formula's with any text
// at all. Fields that share cells, directly or through others, are due
// together (the last written wins a cell, and a field without text leaves
// the characters of those before it). Everything is due at the first pass
// and after the window was opened again or records were added. Code that
// changes how fields look (their colours, a mark) or writes a field's cells
// itself says so with `mark` or `markall`.
class changedfields {
 public:
  void mark(std::size_t field);
  void markall() noexcept { all_ = true; }

  // The fields due for this pass, in stored order: what the database says
  // changed since the last call, on `con` as it is now, at the clock `now`.
  const std::vector<std::uint32_t>& due(formdb& db, const console& con, const clockface& now);
  // A pass wrote every field due; until then they all stay due.
  void allwritten() noexcept { due_.clear(); }

  // How a field's text is found, bound to its name at the first pass that
  // writes only what is due.
  struct binding {
    formdb::nameid name{};
    bool plain = false;  // an input field's own text, no formula, no calculator field
  };
  // Unbound (before the first pass that needs it): found by name.
  const binding& of(std::size_t field) const noexcept {
    static constexpr binding byname{};
    return field < bindings_.size() ? bindings_[field] : byname;
  }

 private:
  enum class depends : std::uint8_t { own, operands, memory, clock, formula, nothing };
  struct layout {
    std::uint32_t opening = 0;
    int window = 0;
    std::size_t fields = 0, txtfields = 0;
    bool operator==(const layout&) const = default;
  };

  void bind(const formdb& db);
  void group(std::span<const rec::field> fields);
  void addwhere(depends d);
  void addnamed(formdb::nameid name);

  std::optional<layout> layout_;
  static constexpr std::uint32_t nogroup = UINT32_MAX;
  std::vector<std::uint32_t> groupof_;              // per field: nogroup, or its place in groups_
  std::vector<std::vector<std::uint32_t>> groups_;  // fields sharing cells, in stored order
  bool all_ = true;
  std::vector<binding> bindings_;
  std::vector<depends> depends_;
  std::vector<std::vector<std::uint32_t>> byname_;  // the fields of each name id
  std::optional<formdb::nameid> firstno_, secondno_, memory_;
  std::optional<clockface> clock_;  // what the clock fields show
  std::vector<std::uint32_t> due_;  // sorted, no field twice
  std::vector<std::uint32_t> marked_;
};

}  // namespace quintaro
