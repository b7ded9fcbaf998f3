#pragma once

#include <string>
#include <vector>

// Where a plot's axes run and where their ticks stand.
namespace quintaro::plotparts {

struct range {
  double low = 0.0, high = 1.0;  // low < high
};

// The finite values' range; a single value or none widened to a span.
range rangeof(const std::vector<double>& values);

// Ticks at multiples of 1, 2 or 5 times a power of ten inside `r`, about
// `most` of them at the most.
std::vector<double> ticks(range r, int most);

// A tick's label: its number text.
std::string ticklabel(double t);

}  // namespace quintaro::plotparts
