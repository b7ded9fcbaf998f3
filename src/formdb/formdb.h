#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quintaro {

// `int`, `str` and `real`; `int` is a keyword and carries an underscore.
enum class fieldtype : std::uint8_t { int_, str, real };

using fieldname = std::string;

// "off" or "on"; everything that tests for "off" takes any other symbol as "on".
using statusmode = std::string_view;

class formulaprogram;  // calc/formulas.h

// The record kinds of the form database: the twelve of the engine, and the
// formulas of formula fields.
namespace rec {

struct record;

struct insmode {};
struct actfield {
  fieldname name;
};
struct screen {  // kept only
  std::string name;
  std::shared_ptr<const record> nested;
};
struct value {
  fieldname name;
  std::string text;
};
struct field {
  fieldname name;
  fieldtype type = fieldtype::str;
  std::int16_t row = 0, col = 0, length = 0;
};
struct txtfield {
  std::int16_t row = 0, col = 0, length = 0;
  std::string text;
};
struct windowsize {
  std::int16_t rows = 0, cols = 0;
};
struct notopline {};
struct windowstart {  // kept only
  std::int16_t row = 0, col = 0;
};
struct mycursord {  // kept only
  std::int16_t row = 0, col = 0;
};
struct lineinpstate {  // kept only
  std::string text;
  std::int16_t col = 0;
};
struct lineinpflag {};  // kept only
// The field `name` shows the value of the expression `text`. The place of
// the record in its file, for the messages of the formula compiler: its line,
// and the line's columns (from 1) of the first character of the name and of
// the text; `escapes` lists the characters of the text written as two (\").
struct formula {
  fieldname name;
  std::string text;
  long line = 0;
  int namecolumn = 0, textcolumn = 0;
  std::vector<std::uint16_t> escapes;
};

struct record {
  std::variant<insmode, actfield, screen, value, field, txtfield, windowsize, notopline,
               windowstart, mycursord, lineinpstate, lineinpflag, formula>
      kind;
};

}  // namespace rec

// The in-memory record store of the form and of the engine's state. Each kind
// is a sequence in stored order: file order first, later records appended.
// Lookups take the first match; removals delete every match.
class formdb {
 public:
  // Appends a record of any kind at the end of its kind's sequence.
  void add(rec::record r);

  void recordinsmode();
  void recordactfield(fieldname name);
  void recordvalue(fieldname name, std::string text);
  void recordnotopline();

  void removeactfields();
  void removevalues(std::string_view name);
  void removenotoplines();
  // Removes one insmode record; whether one was present.
  bool removeinsmode();

  bool insmode() const noexcept { return !insmodes_.empty(); }
  bool notopline() const noexcept { return !notoplines_.empty(); }

  std::optional<std::string_view> activefield() const noexcept;
  // The field record of the active field.
  std::optional<rec::field> activefieldrecord() const;
  std::optional<std::string_view> textof(std::string_view name) const noexcept;

  std::span<const rec::field> fields() const noexcept { return fields_; }
  std::optional<rec::field> fieldof(std::string_view name) const;
  // The field that starts at the cell.
  std::optional<rec::field> fieldat(int row, int col) const;
  // The field that the cell lies in.
  std::optional<rec::field> fieldcovering(int row, int col) const;
  std::span<const rec::txtfield> txtfields() const noexcept { return txtfields_; }
  std::optional<rec::windowsize> windowsize() const noexcept;

  // Removes every notopline, then records one when the mode is "off".
  void setstatusmode(statusmode mode);

  // Every record of the kinds the engine only keeps, in stored order.
  std::span<const rec::value> values() const noexcept { return values_; }
  std::span<const rec::screen> screens() const noexcept { return screens_; }
  std::span<const rec::windowstart> windowstarts() const noexcept { return windowstarts_; }
  std::span<const rec::mycursord> mycursords() const noexcept { return mycursords_; }
  std::span<const rec::lineinpstate> lineinpstates() const noexcept { return lineinpstates_; }
  std::size_t lineinpflags() const noexcept { return lineinpflags_.size(); }
  std::size_t insmodes() const noexcept { return insmodes_.size(); }
  std::size_t notoplines() const noexcept { return notoplines_.size(); }
  std::span<const rec::actfield> actfields() const noexcept { return actfields_; }
  std::span<const rec::windowsize> windowsizes() const noexcept { return windowsizes_; }

  std::span<const rec::formula> formulas() const noexcept { return formulas_; }
  // Whether a formula record names the field: it is then an output field.
  bool hasformula(std::string_view name) const noexcept;
  // The formulas compiled (calc/formulas.h); none for a form without any.
  void setformulaprogram(std::shared_ptr<formulaprogram> program) noexcept {
    program_ = std::move(program);
  }
  formulaprogram* compiledformulas() noexcept { return program_.get(); }
  const formulaprogram* compiledformulas() const noexcept { return program_.get(); }

 private:
  std::vector<rec::insmode> insmodes_;
  std::vector<rec::actfield> actfields_;
  std::vector<rec::screen> screens_;
  std::vector<rec::value> values_;
  std::vector<rec::field> fields_;
  std::vector<rec::txtfield> txtfields_;
  std::vector<rec::windowsize> windowsizes_;
  std::vector<rec::notopline> notoplines_;
  std::vector<rec::windowstart> windowstarts_;
  std::vector<rec::mycursord> mycursords_;
  std::vector<rec::lineinpstate> lineinpstates_;
  std::vector<rec::lineinpflag> lineinpflags_;
  std::vector<rec::formula> formulas_;
  std::shared_ptr<formulaprogram> program_;
};

}  // namespace quintaro
