#pragma once

namespace quintaro {

// One visitor out of several lambdas, for std::visit over the record kinds.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace quintaro
