#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quintaro {

// `int`, `str` and `real`; `int` is a keyword and carries an underscore.
enum class fieldtype : std::uint8_t { int_, str, real };

using fieldname = std::string;

// "off" or "on"; everything that tests for "off" takes any other symbol as "on".
using statusmode = std::string_view;

class formulaprogram;  // calc/formulas.h
class cellindex;       // formdb/cellindex.h
class fieldformats;    // calc/fieldformats.h

// The record kinds of the form database.
namespace rec {

struct record;

struct insmode {
  static constexpr std::string_view keyword = "insmode";
};
struct actfield {
  static constexpr std::string_view keyword = "actfield";
  fieldname name;
};
struct screen {  // kept only
  static constexpr std::string_view keyword = "screen";
  std::string name;
  std::shared_ptr<const record> nested;
};
struct value {
  static constexpr std::string_view keyword = "value";
  fieldname name;
  std::string text;
};
struct field {
  static constexpr std::string_view keyword = "field";
  fieldname name;
  fieldtype type = fieldtype::str;
  std::int16_t row = 0, col = 0, length = 0;
};
struct txtfield {
  static constexpr std::string_view keyword = "txtfield";
  std::int16_t row = 0, col = 0, length = 0;
  std::string text;
};
struct windowsize {
  static constexpr std::string_view keyword = "windowsize";
  std::int16_t rows = 0, cols = 0;
};
struct notopline {
  static constexpr std::string_view keyword = "notopline";
};
struct windowstart {  // kept only
  static constexpr std::string_view keyword = "windowstart";
  std::int16_t row = 0, col = 0;
};
struct mycursord {  // kept only
  static constexpr std::string_view keyword = "mycursord";
  std::int16_t row = 0, col = 0;
};
struct lineinpstate {  // kept only
  static constexpr std::string_view keyword = "lineinpstate";
  std::string text;
  std::int16_t col = 0;
};
struct lineinpflag {  // kept only
  static constexpr std::string_view keyword = "lineinpflag";
};
// Where a record that holds a name and a text stands in its file, for the
// messages about it: its line, and the line's columns (from 1) of the first
// character of the name and of the text; `escapes` lists the characters of
// the text written as two (\").
struct placed {
  long line = 0;
  int namecolumn = 0, textcolumn = 0;
  std::vector<std::uint16_t> escapes;
};
// The field `name` shows the value of the expression `text`.
struct formula : placed {
  static constexpr std::string_view keyword = "formula";
  fieldname name;
  std::string text;
};
// The result field `name` shows its number through the number-format code
// `text` (numbers/numberformat.h).
struct format : placed {
  static constexpr std::string_view keyword = "format";
  fieldname name;
  std::string text;
};
// `name` stands for the value of the expression `text` in every formula;
// it is no field.
struct constant : placed {
  static constexpr std::string_view keyword = "const";
  std::string name;
  std::string text;
};
// Tab, Shift-Tab, the arrows' searches, Home and End pass over the field.
struct notab {
  static constexpr std::string_view keyword = "notab";
  fieldname name;
  long line = 0;
};

// Every record kind, listed here once: a form file names a record by its
// kind's keyword, and the database keeps one sequence per kind.
using anykind = std::variant<insmode, actfield, screen, value, field, txtfield, windowsize,
                             notopline, windowstart, mycursord, lineinpstate, lineinpflag, formula,
                             format, constant, notab>;

struct record {
  anykind kind;
};

}  // namespace rec

// The container of one kind's sequence. Values come and go in any place of
// theirs while the form runs: a list keeps the others where they are.
template <class kind>
struct formdbsequence {
  using type = std::vector<kind>;
};
template <>
struct formdbsequence<rec::value> {
  using type = std::list<rec::value>;
};

// The in-memory record store of the form and of the engine's state. Each kind
// is a sequence in stored order: file order first, later records appended.
// Lookups take the first match; removals delete every match. Indexes beside
// the sequences answer the lookups by name and by cell without a walk.
class formdb {
 public:
  // A name that records of the database carry, found once and then used
  // without looking it up again; it stays valid as long as the database.
  struct nameid {
    std::uint32_t index = 0;
  };
  // A field's text as a check of its type sees it.
  using textcheck = bool (*)(fieldtype, std::string_view);

  formdb() = default;
  // The index of the values points into their records; a move keeps it
  // valid, a copy points it at the copy's own.
  formdb(const formdb& other);
  formdb& operator=(const formdb& other);
  formdb(formdb&&) = default;
  formdb& operator=(formdb&&) = default;
  ~formdb() = default;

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

  bool insmode() const noexcept { return !of<rec::insmode>().empty(); }
  bool notopline() const noexcept { return !of<rec::notopline>().empty(); }

  std::optional<std::string_view> activefield() const noexcept;
  // The field record of the active field.
  std::optional<rec::field> activefieldrecord() const;
  std::optional<std::string_view> textof(std::string_view name) const noexcept;
  // None for a name that no field, value or formula record has carried.
  std::optional<nameid> idof(std::string_view name) const noexcept;
  std::optional<std::string_view> textof(nameid name) const noexcept;
  // The names whose text (their first value record) changed since the last
  // call, each once, in the order of their first change; the list is emptied.
  std::vector<nameid> takechangednames();

  std::span<const rec::field> fields() const noexcept { return of<rec::field>(); }
  std::optional<rec::field> fieldof(std::string_view name) const;
  // The field that starts at the cell.
  std::optional<rec::field> fieldat(int row, int col) const;
  // The field that the cell lies in.
  std::optional<rec::field> fieldcovering(int row, int col) const;
  // The same three as places in fields().
  std::optional<std::size_t> fieldnumberat(int row, int col) const;
  std::optional<std::size_t> fieldnumbercovering(int row, int col) const;
  // The first field whose start lies after the cell in reading order: on a
  // later row, or on the same row further right.
  std::optional<std::size_t> fieldnumberafter(int row, int col) const;
  // The first of the first `count` fields whose name's text `check` refuses
  // (with the type of the name's first field). The answers are kept until a
  // text changes, so the check must always be the same pure function.
  std::optional<std::size_t> firstrefused(std::size_t count, textcheck check) const;
  std::span<const rec::txtfield> txtfields() const noexcept { return of<rec::txtfield>(); }
  std::optional<rec::windowsize> windowsize() const noexcept;

  // Removes every notopline, then records one when the mode is "off".
  void setstatusmode(statusmode mode);

  // Every record of one kind, in stored order.
  template <class kind>
  const auto& all() const noexcept {
    return of<kind>();
  }

  std::span<const rec::formula> formulas() const noexcept { return of<rec::formula>(); }
  // Whether no notab record names the field: Tab and the searches stop on it.
  bool tabstop(std::string_view name) const noexcept;
  bool hasnotab() const noexcept { return !of<rec::notab>().empty(); }
  // The first field that is a tab stop.
  std::optional<std::size_t> firsttabstop() const noexcept;

  // Whether a formula record names the field: it is then an output field.
  bool hasformula(std::string_view name) const noexcept;
  // The formulas compiled (calc/formulas.h); none for a form without any.
  void setformulaprogram(std::shared_ptr<formulaprogram> program) noexcept {
    program_ = std::move(program);
  }
  formulaprogram* compiledformulas() noexcept { return program_.get(); }
  // The format records read (calc/fieldformats.h); none for a form without any.
  void setfieldformats(std::shared_ptr<const fieldformats> formats) noexcept {
    formats_ = std::move(formats);
  }
  const fieldformats* formats() const noexcept { return formats_.get(); }
  const formulaprogram* compiledformulas() const noexcept { return program_.get(); }

 private:
  // One sequence per kind of rec::anykind.
  template <class>
  struct sequences;
  template <class... kind>
  struct sequences<std::variant<kind...>> {
    using type = std::tuple<typename formdbsequence<kind>::type...>;
  };

  template <class kind>
  typename formdbsequence<kind>::type& of() noexcept {
    return std::get<typename formdbsequence<kind>::type>(records_);
  }
  template <class kind>
  const typename formdbsequence<kind>::type& of() const noexcept {
    return std::get<typename formdbsequence<kind>::type>(records_);
  }

  static constexpr std::uint32_t nofield = UINT32_MAX;
  using valuelist = std::list<rec::value>;
  // What the indexes know of one name.
  struct nameentry {
    std::uint32_t firstfield = nofield;
    bool formula = false;
    bool notab = false;
    mutable bool unchecked = false;           // its text or type changed since firstrefused looked
    bool changed = false;                     // its text changed since takechangednames
    std::vector<valuelist::iterator> values;  // its value records, in stored order
  };
  struct namehash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  nameentry& entryfor(std::string_view name);
  void textchanged(nameentry& entry, std::uint32_t id);
  const cellindex& cells() const;

  sequences<rec::anykind>::type records_;
  std::unordered_map<std::string, std::uint32_t, namehash, std::equal_to<>> ids_;
  std::vector<nameentry> names_;
  // The fields by cell, built at the first lookup after a field was added.
  mutable std::shared_ptr<const cellindex> cells_;
  mutable textcheck check_ = nullptr;
  mutable std::set<std::uint32_t> refused_;  // first fields of the names refused
  mutable std::vector<std::uint32_t> unchecked_;
  std::vector<nameid> changed_;
  std::shared_ptr<formulaprogram> program_;
  std::shared_ptr<const fieldformats> formats_;
};

}  // namespace quintaro
