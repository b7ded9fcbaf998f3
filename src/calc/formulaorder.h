#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

namespace quintaro {

// The formulas of a cycle, each reading the next; the first is repeated at the
// end and is the one listed first of them.
struct formulacycle {
  std::vector<std::size_t> members;
};

// An order of the formulas 0..n-1 in which each comes after every formula it
// reads (`reads[i]`: the formulas that formula i reads, in the order it reads
// them). Or the first cycle met when the formulas are taken in their order.
std::variant<std::vector<std::size_t>, formulacycle> orderformulas(
    std::span<const std::vector<std::size_t>> reads);

}  // namespace quintaro
