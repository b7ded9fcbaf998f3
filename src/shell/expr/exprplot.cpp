/*
 * Computes the curves of a list of expressions over one sweep. The x values are worked out first
 * and shared, so each entry of ys is as long as x. An expression that does not compile, or that
 * uses a name other than the sweep's, ends the call with a message, while a fault at a single x
 * only leaves a NaN there.
 */
#include "shell/expr/exprplot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "errors/runerror.h"
#include "formula/formula.h"

namespace quintaro {

namespace {

// Cuts max(1,2),X into max(1,2) and X; quoted commas and parentheses do not count. The parts must
// stay views into `list`, because exprcurves finds their offset by subtracting pointers.
std::vector<std::string_view> splitlist(std::string_view list) {
  std::vector<std::string_view> out;
  int depth = 0;
  bool quoted = false;
  std::size_t from = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0) {
      out.push_back(list.substr(from, i - from));
      from = i + 1;
    }
  }
  out.push_back(list.substr(from));
  return out;
}

// UTF-8 continuation bytes are not counted, and a place past the end counts as the end.
std::size_t column(std::string_view text, std::size_t at) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i)
    n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return n;
}

std::string trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return std::string(s.substr(from, s.find_last_not_of(' ') - from + 1));
}

}  // namespace

std::variant<exprseries, std::string> exprcurves(std::string_view list, const sweep& s) {
  exprseries out;
  out.x.reserve(s.count);
  for (std::size_t k = 0; k < s.count; ++k) out.x.push_back(s.typed(k));
  const std::string shown = "'" + std::string(list) + "'";
  for (const std::string_view text : splitlist(list)) {
    // Columns count in the whole list, as it was given.
    const auto offset = static_cast<std::size_t>(text.data() - list.data());
    auto compiled = compilenamedexpression(text);
    if (const auto* bad = std::get_if<formulaerror>(&compiled))
      return shown + ":" + std::to_string(column(list, offset + bad->at)) + ": " + bad->reason;
    const compiledformula& f = std::get<compiledformula>(compiled);
    for (const formulaname& n : f.names)
      if (n.name != s.name)
        return shown + ":" + std::to_string(column(list, offset + n.at)) + ": unknown name " +
               formulanametext(n.name);
    // Each name has its own slot, and all of them are the sweep's name, so one x fills them all.
    // Both buffers serve every x.
    std::vector<double> values(f.names.size()), stack(std::max<std::size_t>(f.stackdepth, 1));
    std::vector<double> y;
    y.reserve(s.count);
    for (const double x : out.x) {
      std::fill(values.begin(), values.end(), x);
      double v = std::numeric_limits<double>::quiet_NaN();
      try {
        // A run that throws leaves v at NaN, and so does one without a result.
        v = runformula(f, values, stack).value_or(v);
      } catch (const runerror&) {
      }
      y.push_back(std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN());
    }
    out.names.push_back(trimmed(text));
    out.ys.push_back(std::move(y));
  }
  return out;
}

}  // namespace quintaro
