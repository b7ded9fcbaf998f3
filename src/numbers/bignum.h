/*
 * Compares two integers scaled by powers of 2 and 5, using integer arithmetic instead of rounded
 * doubles. comparescaled cancels the common powers, builds each side as a bignum by multiplying
 * and shifting, and compares the limbs. Limbs are stored lowest first, and size_ counts them up to
 * the highest in use.
 */
#pragma once

#include <algorithm>
#include <array>

#include "numbers/powers10.h"

namespace quintaro::numbertext {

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
    // 5^27 is the largest power of 5 that fits in 64 bits, so n = 60 goes as 27, 27 and 6.
    for (; n >= 27; n -= 27) multiply(intpowers5[27]);
    if (n > 0) multiply(intpowers5[n]);
  }

  void shiftleft(int n) noexcept {
    if (size_ == 0 || n <= 0) return;
    const int words = n / 64;
    const int bits = n % 64;
    const int newsize = std::min(capacity, size_ + words + 1);
    // From the top down, since each limb is made from lower ones that must still be unshifted.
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
inline int comparescaled(u128 a, int a2, int a5, u128 b, int b2, int b5) noexcept {
  // Taking off the smaller exponent leaves none negative: with a2 = -3 and b2 = 0 only right is
  // shifted, by 3.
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

}  // namespace quintaro::numbertext
