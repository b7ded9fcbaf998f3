#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/calcvalue.h"
#include "formdb/formdb.h"

namespace quintaro {

// Why a field has no text in one evaluation.
enum class fieldfault : std::uint8_t {
  none,
  novalue,   // its formula reads a field that is empty: the user's to fill
  noresult,  // its formula has none (division by zero, ...)
  error,     // a run-time error, or a result that is not finite
};

// A field as --eval writes it: its name and its whole text, in code page 437.
struct shownfield {
  std::string name;
  std::string text;  // trailing blanks cut; empty for none
  std::string raw;   // the value behind a format: the number's own text
  fieldfault fault = fieldfault::none;
  std::string why;  // a fault's reason, or its run-time error's line
  double number = std::numeric_limits<double>::quiet_NaN();  // a finite one, for plots
};

// Why --eval writes nothing: one line and the exit status.
struct evalrefusal {
  int status = 0;
  std::string line;
};

// A field a setting may be typed into, and what its text must meet.
struct settablefield {
  std::string field;  // in code page 437
  fieldtype type = fieldtype::real;
  int length = 0;
  bool memory = false;  // the memory, which is never typed into
};

// One form loaded for --eval, checked as --check checks it, whose fields are
// set and computed as often as asked.
class formevaluation {
 public:
  static std::variant<std::unique_ptr<formevaluation>, evalrefusal> open(const std::string& file);

  // NAME=VALUE typed into its field (checked as leaving the field checks
  // it; `Memory` sets the memory); or why not: an unknown name, an output
  // field, a text the field cannot take.
  std::optional<std::string> set(std::string_view setting);
  // The field NAME (as the command line gives it) names, if it takes settings.
  std::variant<settablefield, std::string> settable(std::string_view name) const;
  // Why `value` (in code page 437) cannot be typed into the field; none when it can.
  static std::optional<std::string> refusal(const settablefield& f, std::string_view value);
  void store(const settablefield& f, std::string_view value);

  // Every field computed once at `now`, in form order, into `into` (whose
  // strings are used again).
  void compute(const clockface& now, std::vector<shownfield>& into);
  // The same for the fields at the places `which` only, into[i] for which[i].
  void compute(const clockface& now, std::span<const std::size_t> which,
               std::span<shownfield> into);
  // Whether the field NAME of the form (in code page 437) is computed.
  bool computed(std::string_view name) const;

  const std::string& file() const noexcept { return file_; }
  const formdb& db() const noexcept { return db_; }

 private:
  formevaluation() = default;
  // The field's number, or none with the fault set.
  std::optional<double> numberof(const rec::field& f, const std::string& stopped,
                                 shownfield& out) const;
  void computeone(const rec::field& f, const calcinputs& in, const std::string& stopped,
                  shownfield& out) const;

  std::string file_;
  formdb db_;
};

// A text from the command line as the form holds text: UTF-8 beyond ASCII
// in code page 437. None, with the reason in `why`, when a character has no
// form there or is a control, which no key types.
std::optional<std::string> typedtext(std::string_view arg, std::string& why);

// The fields as lines, NAME<TAB>TEXT, in UTF-8 or else ASCII stand-ins (as
// --print writes); or as one JSON object in UTF-8, the first field of a
// name as its key.
std::string fieldlines(std::span<const shownfield> fields, bool utf8, bool raw = false);
std::string fieldjson(std::span<const shownfield> fields);
// A JSON string of a code page 437 text, in UTF-8, added to `out`.
void jsonstring(std::string_view cp437, std::string& out);

}  // namespace quintaro
