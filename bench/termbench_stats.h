/*
 * Reduces a list of numbers to its count, median and extremes; an empty list gives all zeros, so
 * look at count first.
 */
#pragma once

// Median and range of a set of samples.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quintaro::termbench {

struct summary {
  std::size_t count = 0;
  double median = 0;
  double min = 0;
  double max = 0;
};

inline summary summarize(std::vector<double> v) {
  summary s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  // Four samples give the mean of v[1] and v[2].
  s.median = v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  s.min = v.front();
  s.max = v.back();
  return s;
}

}  // namespace quintaro::termbench
