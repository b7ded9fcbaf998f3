#include "numbers/formatreal.h"

#include <bit>
#include <cstdint>

#include "numbers/bignum.h"
#include "numbers/powers10.h"

// Number to text: the first 11 significant digits of the exact value.
namespace quintaro {
namespace {

using namespace numbertext;

constexpr u64 pow10_10 = 10'000'000'000;
constexpr u64 pow10_11 = 100'000'000'000;

// floor(t * log10(2)) for |t| <= 1650.
int floorlog10pow2(int t) noexcept {
  return t >= 0 ? (t * 78913) >> 18 : -((-t * 78913) >> 18) - 1;
}

struct decimal11 {
  u64 digits;  // in [10^10, 10^11)
  int point;   // the magnitude is 0.digits * 10^point
};

// The first 11 significant digits of m * 2^e (m > 0), rounded up when the
// 12th digit of the exact value is 5 or more.
decimal11 round11(u64 m, int e) noexcept {
  const int lz = std::countl_zero(m);
  const u64 mn = m << lz;
  const int en = e - lz;                    // value = mn * 2^en, mn in [2^63, 2^64)
  int point = floorlog10pow2(en + 63) + 1;  // 10^(point-1) <= value
  u64 rounded = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 11 - point;  // y = value * 10^k, in [10^10, 10^11) once point is right
    const power10& p = pow10entry(k);
    const u128 high = multiplyhigh(mn, p.significand);  // y = [high, high+2) * 2^-g
    const int g = -(en + p.binexp + 64);
    const auto whole = static_cast<u64>(high >> g);
    if (whole >= pow10_11 && attempt < 2) {
      ++point;
      continue;
    }
    if (whole < pow10_10 && attempt < 2) {
      --point;
      continue;
    }
    const u128 fraction = high & ((u128{1} << g) - 1);
    const u128 half = u128{1} << (g - 1);
    rounded = whole + (fraction >= half ? 1 : 0);
    if (fraction < half && half - fraction <= 2 &&
        comparescaled(m, e + 1 + k, k, u128{2} * whole + 1, 0, 0) >= 0) {
      rounded = whole + 1;  // exactly at or just past the half
    }
    break;
  }
  if (rounded >= pow10_11) {
    rounded /= 10;
    ++point;
  }
  return {rounded, point};
}

}  // namespace

realdigits digitsof(double x) noexcept {
  realdigits r;
  const auto bits = std::bit_cast<u64>(x);
  r.negative = (bits >> 63) != 0;
  const u64 fraction = bits & fractionmask;
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 && fraction == 0) return r;
  // The all-ones exponent (infinity, not-a-number) is read as 2^1024 like any other.
  const u64 m = biased == 0 ? fraction : fraction | hiddenbit;
  const int e = biased == 0 ? -1074 : biased - 1075;
  const decimal11 d = round11(m, e);
  u64 rest = d.digits;
  for (int i = 10; i >= 0; --i) {
    r.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  r.count = 11;
  while (r.count > 1 && r.digits[static_cast<std::size_t>(r.count - 1)] == '0') --r.count;
  r.point = d.point;
  return r;
}

realtext formatreal(double x) noexcept {
  realtext text;
  char* const out = text.chars_.data();
  std::size_t n = 0;

  const realdigits r = digitsof(x);
  if (r.count == 0) {
    out[0] = '0';
    text.size_ = 1;
    return text;
  }
  const char* const digits = r.digits.data();
  const int count = r.count;
  const int point = r.point;
  if (r.negative) out[n++] = '-';
  if (point > -10 && point < 10) {
    if (point <= 0) {
      out[n++] = '0';
      out[n++] = '.';
      for (int i = 0; i < -point; ++i) out[n++] = '0';
      for (int i = 0; i < count; ++i) out[n++] = digits[i];
    } else {
      for (int i = 0; i < point; ++i) out[n++] = i < count ? digits[i] : '0';
      if (count > point) {
        out[n++] = '.';
        for (int i = point; i < count; ++i) out[n++] = digits[i];
      }
    }
  } else {
    out[n++] = digits[0];
    out[n++] = '.';
    for (int i = 1; i < count; ++i) out[n++] = digits[i];
    out[n++] = 'E';
    out[n++] = point - 1 < 0 ? '-' : '+';
    const int shown = point - 1 < 0 ? 1 - point : point - 1;
    if (shown >= 100) out[n++] = static_cast<char>('0' + shown / 100);
    out[n++] = static_cast<char>('0' + shown / 10 % 10);
    out[n++] = static_cast<char>('0' + shown % 10);
  }
  text.size_ = n;
  return text;
}

}  // namespace quintaro
