#include "numbers/parsereal.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "numbers/bignum.h"
#include "numbers/powers10.h"

// Text to number: the largest double not above the text's exact value.
namespace quintaro {
namespace {

using namespace numbertext;

// m53 * 2^q with m53 in [2^52, 2^53), cut to the calculator's range.
double makedouble(u64 m53, int q) noexcept {
  if (q > 1023 - 52) return std::numeric_limits<double>::infinity();
  if (q < -1022 - 52) return 0.0;
  const u64 bits = (static_cast<u64>(q + 1075) << 52) | (m53 & fractionmask);
  return std::bit_cast<double>(bits);
}

// v * 2^q truncated to 53 bits; v != 0.
double truncate128(u128 v, int q) noexcept {
  const int len = bitlength128(v);
  const u64 m53 = len > 53 ? static_cast<u64>(v >> (len - 53)) : static_cast<u64>(v) << (53 - len);
  return makedouble(m53, q + len - 53);
}

int decimaldigits(u64 v) noexcept {
  int n = 1;
  while (n < 20 && v >= intpowers10[n]) ++n;
  return n;
}

// The largest double not above mantissa * 10^exponent (mantissa > 0), or
// infinity from 2^1024 on, or zero below 2^-1022.
double scaletruncated(u64 mantissa, std::int64_t exponent) noexcept {
  if (exponent < -288 || exponent > 289) {  // within these, 20 digits cannot leave the range
    const int digits = decimaldigits(mantissa);
    if (exponent + digits - 1 >= 309) return std::numeric_limits<double>::infinity();
    if (exponent + digits <= -308) return 0.0;
  }
  const int e = static_cast<int>(exponent);  // now within -327 .. 308

  if (e >= 0 && e <= 19) return truncate128(u128{mantissa} * intpowers10[e], 0);

  if (e < 0 && e >= -22 && mantissa < (u64{1} << 53)) {
    // One correctly rounded division, stepped down when it rounded up.
    const int j = -e;
    const double r = static_cast<double>(mantissa) / exactpowers10[j];
    u64 bits = std::bit_cast<u64>(r);
    const u64 mr = (bits & fractionmask) | hiddenbit;
    const int s = static_cast<int>(bits >> 52) - 1075 + j;  // r * 10^j = mr * 5^j * 2^s
    const u128 product = u128{mr} * intpowers5[j];
    const bool above = s >= 0 ? (product << s) > mantissa : product > (u128{mantissa} << -s);
    if (above) --bits;
    return std::bit_cast<double>(bits);
  }

  const power10& p = pow10entry(e);
  const int lz = std::countl_zero(mantissa);
  const u128 high = multiplyhigh(mantissa << lz, p.significand);  // exact value in [high, high+2)
  const int shift = bitlength128(high) - 53;
  auto m53 = static_cast<u64>(high >> shift);
  int q = shift + 64 + p.binexp - lz;
  const u128 rest = high & ((u128{1} << shift) - 1);
  if (rest >= (u128{1} << shift) - 2) {
    // The error may reach the next double up: compare with it exactly.
    u64 up = m53 + 1;
    int upq = q;
    if (up == u64{1} << 53) {
      up >>= 1;
      ++upq;
    }
    if (comparescaled(mantissa, e, e, up, upq, 0) >= 0) {
      m53 = up;
      q = upq;
    }
  }
  return makedouble(m53, q);
}

bool isdecimal(char c) noexcept {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> parsereal(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  if (p == end) return std::nullopt;

  bool digitseen = false;
  while (p != end && *p == '0') {
    digitseen = true;
    ++p;
  }
  bool negative = false;
  if (p != end && *p == '-') {
    negative = true;
    ++p;
  }

  // Counts saturate far beyond any exponent that matters, so no text overflows them.
  constexpr std::int64_t saturation = 1'000'000'000'000'000'000;
  constexpr u64 mantissalimit = u64{1} << 60;
  u64 mantissa = 0;
  std::int64_t exponent = 0;
  bool point = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (isdecimal(c)) {
      digitseen = true;
      if (mantissa < mantissalimit) {
        mantissa = mantissa * 10 + static_cast<u64>(c - '0');
        if (point && exponent > -saturation) --exponent;
      } else if (!point && exponent < saturation) {
        ++exponent;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }

  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negativeexponent = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negativeexponent = *p == '-';
      ++p;
    }
    std::int64_t written = 0;
    for (; p != end && isdecimal(*p); ++p) {
      if (written < saturation / 10) written = written * 10 + (*p - '0');
    }
    exponent += negativeexponent ? -written : written;
  }

  if (!digitseen) return std::nullopt;
  for (; p != end; ++p) {
    if (*p != ' ') return std::nullopt;
  }
  const double magnitude = mantissa == 0 ? 0.0 : scaletruncated(mantissa, exponent);
  return negative ? -magnitude : magnitude;
}

}  // namespace quintaro
