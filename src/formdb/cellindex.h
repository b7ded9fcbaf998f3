#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "formdb/formdb.h"

namespace quintaro {

// The fields by cell, for a fixed sequence of field records: the first field
// starting at a cell, the first covering a cell, and the first stored field
// after a cell in reading order. Built whole, then only read; the answers are
// places in the sequence it was built from.
class cellindex {
 public:
  explicit cellindex(std::span<const rec::field> fields);

  std::optional<std::size_t> startingat(int row, int col) const;
  std::optional<std::size_t> covering(int row, int col) const;
  // The first stored field whose start lies after the cell in reading order:
  // on a later row, or on the same row further right.
  std::optional<std::size_t> after(std::span<const rec::field> fields, int row, int col) const;

 private:
  // A run of cells on one row that the same field is the first to cover.
  struct segment {
    int start = 0, end = 0;
    std::uint32_t field = 0;
  };

  std::unordered_map<std::uint32_t, std::uint32_t> starts_;  // the first field at each start
  std::unordered_map<int, std::vector<segment>> rows_;       // sorted, disjoint
  std::vector<std::uint32_t> byreading_;  // the fields by start, in reading order
  std::vector<std::uint32_t> firstfrom_;  // the first stored among byreading_[i..]
};

}  // namespace quintaro
