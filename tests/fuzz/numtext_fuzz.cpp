// parsereal and formatreal against slow exact references. The input is read
// as a number text; its first 8 bytes are also taken as the bits of a double.
//
// The references work on decimal digit strings: the C library prints the
// exact binary value of a double (as a long double, which also holds the
// all-ones exponent that formatreal reads as 2^1024) with 800 digits, more
// than any double's expansion has, and decimals compare digit by digit.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzzcheck.h"
#include "numbers/formatreal.h"
#include "numbers/parsereal.h"

namespace quintaro {
namespace {

using fuzz::printable;
using u64 = std::uint64_t;

// A magnitude 0.digits * 10^point; no leading or trailing zero digits, and
// no digits at all for zero.
struct decimal {
  std::string digits;
  std::int64_t point = 0;
  bool zero() const { return digits.empty(); }
};

decimal normalized(std::string digits, std::int64_t point) {
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= static_cast<std::int64_t>(lead);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) point = 0;
  return {digits, point};
}

int compare(const decimal& a, const decimal& b) {
  if (a.zero() || b.zero()) return a.zero() == b.zero() ? 0 : (a.zero() ? -1 : 1);
  if (a.point != b.point) return a.point < b.point ? -1 : 1;
  const int c = a.digits.compare(b.digits);  // a prefix is the smaller: no trailing zeros
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string show(const decimal& d) {
  if (d.zero()) return "0";
  return "0." + d.digits.substr(0, 40) + (d.digits.size() > 40 ? "..." : "") + "e" +
         std::to_string(d.point);
}

// The exact decimal value of a non-negative long double.
decimal exactof(long double x) {
  if (x == 0) return {};
  char buffer[900];
  const int n = std::snprintf(buffer, sizeof buffer, "%.800Le", x);
  FUZZ_REQUIRE(n > 0 && static_cast<std::size_t>(n) < sizeof buffer, "the reference printing fits");
  std::string digits(1, buffer[0]);
  const char* p = buffer + 2;
  while (*p != 'e') digits += *p++;
  return normalized(digits, std::atoll(p + 1) + 1);
}

// The magnitude that formatreal reads from the bits: the all-ones exponent
// counts like any other.
long double magnitudeof(u64 bits) {
  const u64 fraction = bits & ((u64{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0) return std::ldexp(static_cast<long double>(fraction), -1074);
  return std::ldexp(static_cast<long double>(fraction | (u64{1} << 52)), biased - 1075);
}

// ---- formatreal -----------------------------------------------------------

// The display rule applied literally to the exact digits.
std::string referencetext(double x) {
  const auto bits = std::bit_cast<u64>(x);
  if ((bits << 1) == 0) return "0";
  const decimal d = exactof(magnitudeof(bits));
  std::string digits = d.digits.substr(0, 12);
  digits.resize(12, '0');
  std::int64_t point = d.point;
  const bool up = digits[11] >= '5';
  digits.resize(11);
  if (up) {
    int i = 10;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits = "1" + std::string(10, '0');
      ++point;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const auto count = static_cast<std::int64_t>(digits.size());

  std::string text = (bits >> 63) != 0 ? "-" : "";
  if (point > -10 && point < 10) {
    if (point <= 0) {
      text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (count <= point) {
      text += digits + std::string(static_cast<std::size_t>(point - count), '0');
    } else {
      const auto p = static_cast<std::size_t>(point);
      text += digits.substr(0, p) + "." + digits.substr(p);
    }
  } else {
    const std::int64_t e = point - 1;
    std::string exponent = std::to_string(e < 0 ? -e : e);
    if (exponent.size() < 2) exponent.insert(0, 1, '0');
    text += digits.substr(0, 1) + "." + digits.substr(1) + "E" + (e < 0 ? "-" : "+") + exponent;
  }
  return text;
}

void checkformat(double x) {
  const auto bits = std::bit_cast<u64>(x);
  const realtext shown = formatreal(x);
  const std::string_view text = shown.view();
  const std::string expected = referencetext(x);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(bits));
  FUZZ_REQUIRE(text == expected, "formatreal gives the display rule's text",
               std::string(hex) + ": " + printable(text) + ", expected " + expected);
  FUZZ_REQUIRE(!text.empty() && text.size() <= realtext::capacity,
               "a display text has 1 to 23 characters", std::string(hex) + ": " + printable(text));

  // What a field shows always reads as a number, and a normal value shows the
  // same text again once read back (Memory keeps results as their text).
  const auto back = parsereal(text);
  FUZZ_REQUIRE(back.has_value(), "a display text reads as a number",
               std::string(hex) + ": " + expected);
  if (std::isnormal(x) && std::isnormal(*back)) {
    FUZZ_REQUIRE(
        formatreal(*back).view() == text, "a display text read back shows the same text",
        std::string(hex) + ": " + expected + " shows as " + printable(formatreal(*back).view()));
  }
}

// ---- parsereal --------------------------------------------------------------

// The scan of a number text, step by step as the rule gives it.
struct scanned {
  bool negative = false;
  decimal exact;      // every digit of the mantissa, times the written exponent
  decimal truncated;  // only the digits that enter the mantissa below 2^60
};

std::optional<scanned> referencescan(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return std::nullopt;
  auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };

  bool seen = false;
  while (i < s.size() && s[i] == '0') {
    seen = true;
    ++i;
  }
  scanned out;
  if (i < s.size() && s[i] == '-') {
    out.negative = true;
    ++i;
  }
  std::string all;          // every mantissa digit
  std::int64_t before = 0;  // how many of them stand before the point
  bool point = false;
  constexpr u64 limit = u64{1} << 60;
  u64 mantissa = 0;
  std::int64_t scale = 0;  // the truncated value is mantissa * 10^scale
  for (; i < s.size(); ++i) {
    if (digit(i)) {
      seen = true;
      all += s[i];
      if (!point) ++before;
      if (mantissa < limit) {
        mantissa = mantissa * 10 + static_cast<u64>(s[i] - '0');
        if (point) --scale;
      } else if (!point) {
        ++scale;
      }
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  std::int64_t written = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    // Far beyond the double range either way; the texts are short.
    constexpr std::int64_t cap = 1'000'000'000'000;
    for (; digit(i); ++i) written = std::min(cap, written * 10 + (s[i] - '0'));
    if (minus) written = -written;
  }
  if (!seen) return std::nullopt;
  for (; i < s.size(); ++i)
    if (s[i] != ' ') return std::nullopt;

  out.exact = normalized(all, before + written);
  const std::string m = std::to_string(mantissa);
  out.truncated = normalized(m, static_cast<std::int64_t>(m.size()) + scale + written);
  return out;
}

const decimal& twoto1024() {
  static const decimal d = exactof(std::ldexp(1.0L, 1024));
  return d;
}
const decimal& twotominus1022() {
  static const decimal d = exactof(std::ldexp(1.0L, -1022));
  return d;
}

void checkparse(std::string_view text) {
  const auto got = parsereal(text);
  const auto ref = referencescan(text);
  FUZZ_REQUIRE(got.has_value() == ref.has_value(), "parsereal reads exactly the number texts",
               "'" + printable(text) + "' " + (got ? "read" : "refused"));
  if (!got) return;

  const double r = *got;
  FUZZ_REQUIRE(std::signbit(r) == ref->negative, "the sign of a read number is the text's",
               "'" + printable(text) + "'");
  FUZZ_REQUIRE(!std::isnan(r), "a read number is never not-a-number", "'" + printable(text) + "'");
  const decimal magnitude =
      std::isinf(r) ? twoto1024() : exactof(std::fabs(static_cast<long double>(r)));
  const std::string which = "'" + printable(text) + "' read as " + show(magnitude);

  // Never rounded up: the read magnitude is at most the text's exact value.
  FUZZ_REQUIRE(compare(magnitude, ref->exact) <= 0, "parsereal never rounds up",
               which + " above " + show(ref->exact));

  // And it is the truncation of what enters the mantissa, within the range.
  const decimal& v = ref->truncated;
  if (v.zero() || compare(v, twotominus1022()) < 0) {
    FUZZ_REQUIRE(r == 0, "a magnitude below 2^-1022 reads as zero", which);
  } else if (compare(v, twoto1024()) >= 0) {
    FUZZ_REQUIRE(std::isinf(r), "a magnitude of 2^1024 or more reads as infinity", which);
  } else {
    FUZZ_REQUIRE(std::isnormal(r), "a magnitude in range reads as a normal double", which);
    const double above = std::nextafter(std::fabs(r), std::numeric_limits<double>::infinity());
    const decimal next = std::isinf(above) ? twoto1024() : exactof(above);
    FUZZ_REQUIRE(compare(magnitude, v) <= 0 && compare(v, next) < 0,
                 "parsereal gives the largest double not above the mantissa's value",
                 which + ", the mantissa's value is " + show(v));
  }
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintaro;
  if (size > 4096) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkparse(text);
  if (const auto r = parsereal(text)) {
    checkformat(*r);
    checkformat(std::nextafter(*r, 0.0));
  }
  if (size >= 8) {
    std::uint64_t bits;
    std::memcpy(&bits, data, 8);
    checkformat(std::bit_cast<double>(bits));
  }
  return 0;
}
