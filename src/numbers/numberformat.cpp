/*
 * Prints numbers through a format code and shortens result texts to a given width. Both jobs turn
 * the value into decimal digits with a point position, round those digits and write them out place
 * by place, so rounding follows the decimal digits and not the binary value. Formatting reads a
 * numberformat parsed beforehand; fitting needs no code and compares a fixed form with an exponent
 * form. Nothing is kept between calls.
 */
#include "numbers/numberformat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "numbers/formatreal.h"
#include "numbers/parsereal.h"

namespace quintaro {

namespace {

// A number's digits: the magnitude is 0.digits * 10^point, `count` digits
// without leading or trailing zeros (none for zero). Held without
// allocation; a typed text's digits past the 40th are dropped.
struct decimal {
  bool negative = false;
  std::array<char, 40> digits{};
  int count = 0;
  // 12.5 is held as 125 with point 2, and 0.05 as 5 with point -1.
  int point = 0;

  bool zero() const { return count == 0; }
  // The digit at place k, counted from the first digit.
  char at(int k) const { return k >= 0 && k < count ? digits[static_cast<std::size_t>(k)] : '0'; }
  void trim() {
    while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == '0') --count;
    if (count == 0) point = 0;
  }
};

decimal decimalof(double x) {
  const realdigits r = digitsof(x);
  decimal d;
  d.negative = r.negative;
  std::copy(r.digits.begin(), r.digits.begin() + r.count, d.digits.begin());
  d.count = r.count;
  d.point = r.count == 0 ? 0 : r.point;
  return d;
}

// The digits of a text as formatreal writes it: [-]digits[.digits][E±digits].
decimal decimalof(std::string_view text) {
  // For 0.0012E5 the digits are 12: two zeros after the point bring it to -2, and the exponent
  // lifts it to 3, so the value is 0.12 * 10^3 = 120.
  decimal d;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    d.negative = true;
    ++i;
  }
  int point = 0;
  bool seenpoint = false, seendigit = false;
  for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
    const char c = text[i];
    if (c == '.') {
      seenpoint = true;
      continue;
    }
    if (!seendigit && c == '0') {
      if (seenpoint) --point;
      continue;
    }
    seendigit = true;
    if (d.count < static_cast<int>(d.digits.size()))
      d.digits[static_cast<std::size_t>(d.count++)] = c;
    // Counted even for a digit dropped above, so a long whole part keeps its magnitude.
    if (!seenpoint) ++point;
  }
  if (i < text.size()) {
    int exponent = 0;
    bool minus = false;
    for (++i; i < text.size(); ++i) {
      if (text[i] == '-') minus = true;
      // Growth stops at six digits, so the exponent stays at most 999999 and cannot overflow.
      if (text[i] >= '0' && text[i] <= '9' && exponent < 100000)
        exponent = exponent * 10 + (text[i] - '0');
    }
    point += minus ? -exponent : exponent;
  }
  d.point = point;
  d.trim();
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits
// themselves (so 1.005 at two places is 1.01).
void roundto(decimal& d, int keep) {
  if (keep >= d.count) return;
  // Below 0 the value is under a tenth of the last place shown and rounds to zero. At 0 the first
  // digit still decides: 0.6 without decimals becomes 1.
  if (keep < 0) {
    d.count = 0;
    d.point = 0;
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.count = keep;
  // The carry drops nines, since at() reads missing places as 0: 1.296 at two places becomes 1.3.
  // When only nines were kept, a single 1 remains and the point moves up: 9.96 at one place
  // becomes 10.
  if (up) {
    while (d.count > 0 && d.digits[static_cast<std::size_t>(d.count - 1)] == '9') --d.count;
    if (d.count == 0) {
      d.digits[0] = '1';
      d.count = 1;
      ++d.point;
    } else {
      ++d.digits[static_cast<std::size_t>(d.count - 1)];
    }
  }
  d.trim();
}

// Appends the digits before place `point` (at least `least` of them, zeros
// in front, grouped by threes when asked) and `decimals` after it; trailing
// zeros cut among the last `optional` decimals.
void placed(const decimal& d, int point, int least, int decimals, int optional, bool grouping,
            std::string& out) {
  // With a negative point there are no whole digits; the zeros in front come from negative places,
  // which at() reads as 0.
  const int whole = std::max(point, 0);
  const int shown = std::max(whole, least);
  for (int k = whole - shown; k < whole; ++k) {
    const int left = whole - k;  // digits from here to the point
    if (grouping && k > whole - shown && left % 3 == 0) out += ',';
    out += d.at(k);
  }
  int last = point + decimals;  // one past the last decimal shown
  // Cutting stops at the first digit other than 0; with no decimal left, the point goes too.
  for (int cut = 0; cut < optional && last > point && d.at(last - 1) == '0'; ++cut) --last;
  if (last == point) return;
  out += '.';
  for (int k = point; k < last; ++k) out += d.at(k);
}

std::string placed(const decimal& d, int point, int least, int decimals, int optional,
                   bool grouping) {
  std::string out;
  placed(d, point, least, decimals, optional, grouping, out);
  return out;
}

std::string exponenttext(int exponent, bool plus, int digits) {
  std::string n = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(n.size()) < digits)
    n.insert(0, static_cast<std::size_t>(digits) - n.size(), '0');
  if (exponent < 0) return "E-" + n;
  return (plus ? "E+" : "E") + n;
}

}  // namespace

std::variant<numberformat, numberformaterror> parsenumberformat(std::string_view code) {
  numberformat f;
  bool found = false, done = false;
  int optional = 0;
  std::size_t i = 0;
  const auto place = [&](std::size_t k) {
    return k < code.size() && (code[k] == '0' || code[k] == '#');
  };
  while (i < code.size()) {
    std::string& literal = found ? f.after : f.before;
    const char c = code[i];
    // Tested first, so a quoted % does not scale the value and a quoted 0 does not start the
    // digits. A backslash at the very end stands for itself.
    if (c == '\\') {
      if (i + 1 < code.size()) ++i;
      literal += code[i++];
      continue;
    }
    if (c == '%') f.percent = true;
    // A point opens the run only with a digit place right behind it; the one in "No. 0" stays
    // text.
    const bool starts = place(i) || (c == '.' && place(i + 1));
    if (done || !starts) {
      literal += c;
      ++i;
      continue;
    }
    found = done = true;
    int zeros = 0;
    for (; place(i) || (code[i] == ',' && place(i + 1)); ++i) {
      if (code[i] == ',') f.grouping = true;
      if (code[i] == '0') ++zeros;
    }
    f.integers = zeros;
    if (i < code.size() && code[i] == '.') {
      for (++i; place(i); ++i) {
        ++f.decimals;
        // A later '0' resets the count, so "0.0#0#" has one optional decimal, not two.
        optional = code[i] == '#' ? optional + 1 : 0;
      }
    }
    if (i + 2 < code.size() && (code[i] == 'E' || code[i] == 'e') &&
        (code[i + 1] == '+' || code[i + 1] == '-') && code[i + 2] == '0') {
      f.exponent = true;
      f.exponentplus = code[i + 1] == '+';
      f.exponentdigits = 0;
      for (i += 2; i < code.size() && code[i] == '0'; ++i) ++f.exponentdigits;
    }
  }
  if (!found) return numberformaterror{0, "the format has no digit place (0 or #)"};
  f.optionaldecimals = optional;
  return f;
}

std::string formatnumber(double x, const numberformat& f) {
  if (!std::isfinite(x)) return std::string(formatreal(x).view());
  decimal d = decimalof(x);
  if (f.percent && !d.zero()) d.point += 2;
  const int integers = std::max(f.integers, 1);
  // Exponent form keeps a number of digits, fixed form a number of places: 1234.5 through 0.00E+00
  // keeps 3 digits and gives 1.23E+03. Rounding must come before the sign and the exponent, as it
  // can change both: -0.001 at two decimals loses its minus, and 9.996 becomes 1.00E+01.
  roundto(d, f.exponent ? integers + f.decimals : d.point + f.decimals);
  std::string out;
  if (d.negative && !d.zero()) out += '-';
  out += f.before;
  if (f.exponent) {
    placed(d, integers, integers, f.decimals, f.optionaldecimals, f.grouping, out);
    out += exponenttext(d.zero() ? 0 : d.point - integers, f.exponentplus, f.exponentdigits);
  } else {
    placed(d, d.point, f.integers, f.decimals, f.optionaldecimals, f.grouping, out);
  }
  out += f.after;
  return out;
}

namespace {

// parsereal also takes blanks around a number, which decimalof would read as digits; the character
// test keeps such texts out.
bool isnumbertext(std::string_view text) {
  if (text.empty() || !parsereal(text)) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e';
  });
}

// The number in fixed style with as many decimals as fit; none where the
// digits before the point do not fit or no significant digit is left.
std::optional<std::string> fixedfit(decimal d, std::size_t cells) {
  const int room = static_cast<int>(cells) - (d.negative ? 1 : 0);
  const int before = std::max(d.point, 1);
  if (before > room) return std::nullopt;
  roundto(d, d.point + std::max(room - before - 1, 0));
  // Rounding can lengthen the whole part, so it is measured again: 99.96 in 4 cells becomes 100
  // with no decimals, and 99.6 in 2 cells does not fit.
  if (d.zero() || std::max(d.point, 1) > room) return std::nullopt;
  const int decimals = std::max(room - std::max(d.point, 1) - 1, 0);
  std::string out = placed(d, d.point, 1, decimals, decimals, false);
  return (d.negative ? "-" : "") + out;
}

std::size_t significant(std::string_view text) {
  text = text.substr(0, text.find('E'));
  const std::size_t first = text.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const auto digits = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
  return static_cast<std::size_t>(digits);
}

// Tries the most digits first, rounding a fresh copy of d each time so that no rounding builds on
// another. 123456789 in 8 cells: 1.235E+08 is too long, 1.23E+08 fits.
std::optional<std::string> exponentfit(const decimal& d, std::size_t cells) {
  for (int keep = static_cast<int>(cells); keep >= 1; --keep) {
    decimal r = d;
    roundto(r, keep);
    const std::string exponent = exponenttext(r.point - 1, true, 2);
    std::string out =
        (r.negative ? "-" : "") + placed(r, 1, 1, keep - 1, keep - 1, false) + exponent;
    if (out.size() <= cells) return out;
  }
  return std::nullopt;
}

}  // namespace

std::string fitresult(std::string_view text, std::size_t cells) {
  if (text.size() <= cells) return std::string(text);
  if (isnumbertext(text)) {
    const decimal d = decimalof(text);
    // The form that keeps more significant digits; fixed on a tie.
    const bool exponent = text.find_first_of("Ee") != std::string_view::npos;
    const auto fixed = exponent ? std::nullopt : fixedfit(d, cells);
    const auto shorter = exponentfit(d, cells);
    // 0.000123456 in 8 cells keeps 3 digits both as 0.000123 and as 1.23E-04, so the fixed form is
    // returned.
    if (fixed && (!shorter || significant(*fixed) >= significant(*shorter))) return *fixed;
    if (shorter) return *shorter;
  }
  return std::string(cells, '#');
}

}  // namespace quintaro
