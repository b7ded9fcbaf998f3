#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calcfields.h"
#include "formdb/formdb.h"
#include "formula/formula.h"
#include "numbers/numberformat.h"

namespace quintaro {

// How many formula records a form may hold.
inline constexpr std::size_t maxformulas = 1000;
// How many fields the ranges of a form's formulas may read in all, which
// bounds the time of a repaint.
inline constexpr std::size_t maxrangereads = 100000;

// A formula record the form cannot run, and where: its line and the line's
// column (from 1).
struct formulafailure {
  long line = 0;
  int column = 0;
  std::string reason;
};

// The formulas of a form, compiled once at load: every name bound to what it
// reads, the formulas in an order where each one's inputs come first, and the
// buffers of an evaluation, so that evaluating allocates nothing.
class formulaprogram {
 public:
  // Computes every formula once, in order (a repaint does this once).
  void evaluate(const formdb& db);
  // The result of the field's formula as of the last evaluation (none inside
  // when it had no result); none outside when no formula names the field.
  std::optional<std::optional<double>> resultof(std::string_view field) const;
  // The text of the field's formula when it gives a text (empty for no
  // result); none when no formula names the field or its formula gives numbers.
  std::optional<std::string_view> textof(std::string_view field) const;
  // The result as resultof gives it, and the field's format, in one look.
  struct shownresult {
    std::optional<double> value;
    const numberformat* format = nullptr;
  };
  std::optional<shownresult> lookup(std::string_view field) const;
  // Notes the format of a formula's field (calc/fieldformats.h keeps it);
  // for the empty name, forgets every field's.
  void setformat(std::string_view field, const numberformat* format);
  // Why the field's formula had no result at the last evaluation: none when
  // it had one (or no formula names the field). A name without a value is
  // named: "Rate has no value", "Quo has no result".
  struct noresult {
    formulanoresult reason;
    std::string text;
  };
  std::optional<noresult> whynone(std::string_view field) const;
  // The formula (its place among the database's formula records) whose
  // computation the last evaluation stopped in with a run-time error.
  std::optional<std::size_t> stoppedin() const noexcept { return stoppedin_; }

 private:
  friend class formulaloader;

  enum class source : std::uint8_t { input, calculator, formula, constant };
  // A value the formulas read: an input field's text as a number, a
  // calculator field's number, a formula's result or a constant's value.
  struct slot {
    source from = source::input;
    std::string name;
    calcfield field = calcfield::memory;  // from the calculator
    formdb::nameid input{};               // an input field's, bound at load
    double fixed = 0.0;                   // a constant's
    bool joined = false;                  // some formula joins its shown text
  };
  struct entry {
    compiledformula code;      // its names bound to slots
    std::uint32_t result = 0;  // its own slot
  };
  void showntexts(const formdb& db);
  void showresult(const formdb& db, const entry& e);
  struct named {
    std::string field;
    std::uint32_t result;
    bool text = false;  // its formula gives a text
    const numberformat* format = nullptr;
  };

  const named* find(std::string_view field) const;

  std::vector<slot> slots_;
  std::vector<entry> entries_;    // in the order of evaluation
  std::vector<named> byname_;     // sorted by field name
  std::vector<double> values_;    // per slot; a NaN where there is none
  std::vector<formulawhy> whys_;  // per formula's slot, where its value is a NaN
  std::vector<double> stack_;
  std::vector<std::string> shown_;  // per slot: the shown text, where joined; a text result's
  std::vector<char> texted_;        // per slot: a text formula had a result
  bool hastexts_ = false;           // some formula gives a text
  formulatexts texts_;
  std::optional<std::size_t> stoppedin_;
};

// Compiles the form's formula records and keeps the program in the database;
// a form without formulas gets none. Or the first formula, in file order,
// that cannot run: a syntax error, an unknown name or function, a wrong
// number of arguments, a formula for a calculator field, for a name without
// a field or for a field that has one already, a text formula for a number
// field, a cap exceeded, or a cycle (a range holding the formula's own field
// among them). Constants come first, each computed once: refused are one
// that names a field or another constant, one that reads anything but
// earlier constants, and one whose value is out of range.
std::optional<formulafailure> compileformulas(formdb& db);

// Evaluates the database's formulas, when it has any.
void evaluateformulas(formdb& db);

}  // namespace quintaro
