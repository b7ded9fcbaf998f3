#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quintaro {

// A number as a field shows it: 1 to 23 characters, held without allocation.
class realtext {
 public:
  static constexpr std::size_t capacity = 23;
  std::string_view view() const noexcept { return {chars_.data(), size_}; }
  operator std::string_view() const& noexcept { return view(); }
  // A view of a temporary would dangle at the end of the statement.
  operator std::string_view() const&& = delete;

 private:
  friend realtext formatreal(double x) noexcept;
  std::array<char, capacity + 1> chars_{};
  std::size_t size_ = 0;
};

// The display text of a double: 11 significant digits of its exact value,
// fixed style for small decimal exponents, exponent style otherwise.
realtext formatreal(double x) noexcept;

// The digits that text shows: the magnitude is 0.digits * 10^point, with
// `count` digits once trailing zeros are cut (none for zero).
struct realdigits {
  std::array<char, 11> digits{};
  int count = 0;
  int point = 0;
  bool negative = false;
};
realdigits digitsof(double x) noexcept;

}  // namespace quintaro
