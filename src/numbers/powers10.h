#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The number text conversions work on the exact binary value. The common path
// is a 64 x 128-bit product with a table of truncated powers of ten; the rare
// case where that product cannot decide the last bit (or the rounding digit)
// is settled by an exact comparison in big integers (calc/bignum.h).
namespace quintaro::numbertext {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// The significand fields of a double.
inline constexpr u64 hiddenbit = u64{1} << 52;
inline constexpr u64 fractionmask = hiddenbit - 1;

// 10^k lies in [significand, significand + 1) * 2^binexp, with the
// significand in [2^127, 2^128); exact for 0 <= k <= 55.
struct power10 {
  u128 significand;
  int binexp;
};

inline constexpr int minpow10 = -350;
inline constexpr int maxpow10 = 350;
inline constexpr int tablelimbs = 16;
inline constexpr int quotientbits = 1000;  // 2^1000 / 5^350 still has more than 128 bits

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

inline constexpr auto powers10 = makepowers10();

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
inline constexpr auto intpowers10 = makeintpowers<20>(10);  // up to 10^19
inline constexpr auto intpowers5 = makeintpowers<28>(5);    // up to 5^27

inline constexpr std::array<double, 23> exactpowers10 = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The leading 128 bits of the 192-bit product a * b, truncated.
inline u128 multiplyhigh(u64 a, u128 b) noexcept {
  const u128 low = u128{a} * static_cast<u64>(b);
  const u128 high = u128{a} * static_cast<u64>(b >> 64);
  return high + (low >> 64);
}

inline int bitlength128(u128 v) noexcept {
  const auto high = static_cast<u64>(v >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<u64>(v));
}

}  // namespace quintaro::numbertext
