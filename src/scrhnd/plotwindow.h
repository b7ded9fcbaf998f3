#pragma once

#include <string>
#include <string_view>

#include "scrhnd/engine.h"

namespace quintaro {

inline constexpr int plotwindownumber = 82;

// The range a field is plotted over: its input's value +-50 % (+-1 at 0),
// whole numbers for an `int` input.
struct plotspan {
  double low = -1.0, high = 1.0;
  bool whole = false;
};
plotspan spanaround(double value, bool whole);
// The span moved by `quarters` quarters of its width, or widened (`factor`
// 2) and narrowed (0.5) about its middle; a whole span keeps whole ends and
// at least one step.
plotspan moved(plotspan s, int quarters);
plotspan scaled(plotspan s, double factor);

// F5 on a result or formula field: plots it against the input field typed
// into last (or the first input field) in a window over the form, until
// Esc; the arrows move the range, Ctrl-Left widens it and Ctrl-Right
// narrows it. Every input keeps its text, and the form is painted again
// whole. False, with a note, on a field that is no result.
bool plotkey(engine& e);

}  // namespace quintaro
