#include "calc/numtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

// Both conversions work on the exact binary value. The common path is a
// 64 x 128-bit product with a table of truncated powers of ten; the rare case
// where that product cannot decide the last bit (or the rounding digit) is
// settled by an exact comparison in big integers on the stack.
namespace quintaro {
namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

constexpr u64 hiddenbit = u64{1} << 52;
constexpr u64 fractionmask = hiddenbit - 1;

// ---- Powers of ten ------------------------------------------------------

// 10^k lies in [significand, significand + 1) * 2^binexp, with the
// significand in [2^127, 2^128); exact for 0 <= k <= 55.
struct power10 {
  u128 significand;
  int binexp;
};

constexpr int minpow10 = -350;
constexpr int maxpow10 = 350;
constexpr int tablelimbs = 16;
constexpr int quotientbits = 1000;  // 2^1000 / 5^350 still has more than 128 bits

using tablenumber = std::array<u64, tablelimbs>;

constexpr int bitlength(const tablenumber& a) {
  for (int i = tablelimbs - 1; i >= 0; --i) {
    if (a[i] != 0) return i * 64 + 64 - std::countl_zero(a[i]);
  }
  return 0;
}

// The leading 128 bits of a number of len bits, truncated.
constexpr u128 leading128(const tablenumber& a, int len) {
  u128 r = 0;
  for (int bit = len - 1; bit >= len - 128; --bit) {
    r <<= 1;
    if (bit >= 0) r |= (a[bit / 64] >> (bit % 64)) & 1;
  }
  return r;
}

constexpr std::array<power10, maxpow10 - minpow10 + 1> makepowers10() {
  std::array<power10, maxpow10 - minpow10 + 1> table{};
  tablenumber five{};  // 5^k; 10^k = 5^k * 2^k
  five[0] = 1;
  for (int k = 0; k <= maxpow10; ++k) {
    const int len = bitlength(five);
    table[k - minpow10] = {leading128(five, len), k + len - 128};
    u64 carry = 0;
    for (u64& limb : five) {
      const u128 v = u128{limb} * 5 + carry;
      limb = static_cast<u64>(v);
      carry = static_cast<u64>(v >> 64);
    }
  }
  // floor(2^1000 / 5^j), divided by 5 once more per step; 10^-j = that * 2^(-1000-j).
  tablenumber quotient{};
  quotient[quotientbits / 64] = u64{1} << (quotientbits % 64);
  for (int j = 1; j <= -minpow10; ++j) {
    u64 remainder = 0;
    for (int i = tablelimbs - 1; i >= 0; --i) {
      const u128 v = (u128{remainder} << 64) | quotient[i];
      quotient[i] = static_cast<u64>(v / 5);
      remainder = static_cast<u64>(v % 5);
    }
    const int len = bitlength(quotient);
    table[-j - minpow10] = {leading128(quotient, len), len - 128 - quotientbits - j};
  }
  return table;
}

constexpr auto powers10 = makepowers10();

constexpr const power10& pow10entry(int k) {
  return powers10[k - minpow10];
}

template <std::size_t count>
constexpr std::array<u64, count> makeintpowers(u64 base) {
  std::array<u64, count> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * base;
  return p;
}
constexpr auto intpowers10 = makeintpowers<20>(10);  // up to 10^19
constexpr auto intpowers5 = makeintpowers<28>(5);    // up to 5^27

constexpr std::array<double, 23> exactpowers10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The leading 128 bits of the 192-bit product a * b, truncated.
u128 multiplyhigh(u64 a, u128 b) noexcept {
  const u128 low = u128{a} * static_cast<u64>(b);
  const u128 high = u128{a} * static_cast<u64>(b >> 64);
  return high + (low >> 64);
}

int bitlength128(u128 v) noexcept {
  const auto high = static_cast<u64>(v >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<u64>(v));
}

// ---- Exact comparison ---------------------------------------------------

// A non-negative integer of up to 1536 bits; enough for every comparison
// below, and it drops bits rather than write past its end.
class bignum {
 public:
  explicit bignum(u128 v) noexcept {
    limbs_[0] = static_cast<u64>(v);
    limbs_[1] = static_cast<u64>(v >> 64);
    size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  void multiply(u64 factor) noexcept {
    u64 carry = 0;
    for (int i = 0; i < size_; ++i) {
      const u128 v = u128{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<u64>(v);
      carry = static_cast<u64>(v >> 64);
    }
    if (carry != 0 && size_ < capacity) limbs_[size_++] = carry;
  }

  void multiplypow5(int n) noexcept {
    for (; n >= 27; n -= 27) multiply(intpowers5[27]);
    if (n > 0) multiply(intpowers5[n]);
  }

  void shiftleft(int n) noexcept {
    if (size_ == 0 || n <= 0) return;
    const int words = n / 64;
    const int bits = n % 64;
    const int newsize = std::min(capacity, size_ + words + 1);
    for (int i = newsize - 1; i >= 0; --i) {
      const int from = i - words;
      u64 v = 0;
      if (from >= 0 && from < size_) v = limbs_[from] << bits;
      if (bits != 0 && from - 1 >= 0 && from - 1 < size_) v |= limbs_[from - 1] >> (64 - bits);
      limbs_[i] = v;
    }
    size_ = newsize;
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  friend int compare(const bignum& a, const bignum& b) noexcept {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int capacity = 24;
  std::array<u64, capacity> limbs_{};
  int size_ = 0;
};

// The sign of a * 2^a2 * 5^a5 - b * 2^b2 * 5^b5.
int comparescaled(u128 a, int a2, int a5, u128 b, int b2, int b5) noexcept {
  const int twos = std::min(a2, b2);
  const int fives = std::min(a5, b5);
  bignum left(a);
  left.multiplypow5(a5 - fives);
  left.shiftleft(a2 - twos);
  bignum right(b);
  right.multiplypow5(b5 - fives);
  right.shiftleft(b2 - twos);
  return compare(left, right);
}

// ---- Text to number -----------------------------------------------------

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

// ---- Number to text -----------------------------------------------------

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

realtext formatreal(double x) noexcept {
  realtext text;
  char* const out = text.chars_.data();
  std::size_t n = 0;

  const auto bits = std::bit_cast<u64>(x);
  const u64 fraction = bits & fractionmask;
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 && fraction == 0) {
    out[0] = '0';
    text.size_ = 1;
    return text;
  }
  // The all-ones exponent (infinity, not-a-number) is read as 2^1024 like any other.
  const u64 m = biased == 0 ? fraction : fraction | hiddenbit;
  const int e = biased == 0 ? -1074 : biased - 1075;
  const decimal11 d = round11(m, e);

  char digits[11];
  u64 rest = d.digits;
  for (int i = 10; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  int count = 11;
  while (count > 1 && digits[count - 1] == '0') --count;

  if ((bits >> 63) != 0) out[n++] = '-';
  const int point = d.point;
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
