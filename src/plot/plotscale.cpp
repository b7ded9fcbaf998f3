/*
 * Computes the numbers behind a plot's axes: a range widened where it has no extent, round tick
 * positions inside it, and the label texts.
 */
#include "plot/plotscale.h"

#include <algorithm>
#include <cmath>

#include "numbers/formatreal.h"

namespace quintaro::plotparts {

range rangeof(const std::vector<double>& values) {
  bool any = false;
  range r{0.0, 0.0};
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    r.low = any ? std::min(r.low, v) : v;
    r.high = any ? std::max(r.high, v) : v;
    any = true;
  }
  if (!(r.low < r.high)) {
    // A lone 8 widens to 4 to 12; zeros alone, or no finite value, give -1 to 1.
    const double half = r.low == 0.0 ? 1.0 : std::fabs(r.low) / 2.0;
    r = {r.low - half, r.high + half};
  }
  return r;
}

std::vector<double> ticks(range r, int most) {
  const double span = r.high - r.low;
  const double raw = span / std::max(1, most);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    // For 0 to 10 with `most` 6, raw is about 1.67 and power 1, so the step becomes 2.
    step = m * power;
    if (step >= raw) break;
  }
  std::vector<double> out;
  if (!std::isfinite(step) || step <= 0.0) return out;
  // Multiplying a whole k keeps rounding errors from adding up along the axis.
  for (double k = std::ceil(r.low / step); k * step <= r.high * (1 + 1e-12) + 1e-300; ++k) {
    const double t = k * step;
    // A tick at zero is exactly zero, not a rounding's remainder.
    out.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    if (out.size() > 100) break;
  }
  return out;
}

std::string ticklabel(double t) {
  return std::string(formatreal(t).view());
}

}  // namespace quintaro::plotparts
