#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calc/calcfields.h"
#include "formdb/formdb.h"

namespace quintaro {

// What the date and time fields show of one reading of the clock.
struct clockface {
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hours = 0;
  int minutes = 0;
};

// What every field of a repaint reads alike, read once for all of them:
// the clock, and the operands FirstNo and SecondNo as numbers (none when a
// field has no text or one that is not a number).
struct calcinputs {
  clockface now;
  std::optional<double> x, y;
};
calcinputs readinputs(const formdb& db, const clockface& now);

// The text a field shows: a computed result, the constant, the clock, the
// memory, or an input field's stored text (none when it has no text).
// A formula field shows its formula's result as of the last evaluation
// (calc/formulas.h), the empty text for no result.
std::optional<std::string> calcvalue(const formdb& db, const calcinputs& in, std::string_view name);
std::optional<std::string> calcvalue(const formdb& db, const clockface& now, std::string_view name);

// A field's text in every form a reader may want, from one place: what it
// shows whole (a format applied), the value behind it (the number's own text,
// which formulas read and Enter stores) and whether it is a number result,
// which the screen fits to its cells rather than cutting.
struct fieldvalue {
  std::optional<std::string> shown;  // none: an input field without text
  std::optional<std::string> raw;
  bool number = false;
  bool formatted = false;  // shown through a format: at the right of its cells
};
// Without `withraw`, `raw` stays empty: the screen needs no second copy of
// a text that may be long.
fieldvalue valueof(const formdb& db, const calcinputs& in, std::string_view name,
                   bool withraw = true);

// What the field's cells show: its whole text when it fits; a number result
// longer than the cells with as many significant digits as fit, or '#'s.
std::optional<std::string> screentext(const formdb& db, const calcinputs& in,
                                      const rec::field& field);

// The number a calculator field stands for in a formula: a result's or the
// constant's (none where the field shows no result), the memory's (0 when it
// shows 0); the clock has none.
std::optional<double> calcnumber(const formdb& db, calcfield field);

}  // namespace quintaro
