/*
 * Answers which field starts at, covers or follows a cell without scanning the records. The
 * constructor makes one structure per question: a hash of starts, disjoint runs by row, and a
 * reading order with suffix minima. The lookups only read these, so the indexed sequence must not
 * change meanwhile.
 */
#include "formdb/cellindex.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

namespace quintaro {

namespace {

// The 16-bit casts keep a negative column's sign out of the row half. Row 2, column 5 gives
// 0x00020005.
std::uint32_t cellkey(int row, int col) noexcept {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(row)) << 16 |
         static_cast<std::uint16_t>(col);
}

}  // namespace

cellindex::cellindex(std::span<const rec::field> fields) {
  const auto n = static_cast<std::uint32_t>(fields.size());
  std::map<int, std::vector<std::uint32_t>> onrow;
  for (std::uint32_t i = 0; i < n; ++i) {
    // emplace leaves an existing key alone, so the first stored field keeps a shared start.
    starts_.emplace(cellkey(fields[i].row, fields[i].col), i);
    onrow[fields[i].row].push_back(i);
  }
  // Each field takes the cells of its run that no field before it covers:
  // `covered` holds the union of the runs so far, merged.
  for (const auto& [row, members] : onrow) {
    std::map<int, int> covered;
    std::vector<segment>& out = rows_[row];
    for (const std::uint32_t i : members) {
      const int start = fields[i].col, end = fields[i].col + fields[i].length;
      if (end <= start) continue;
      // Steps back to a run that starts no later but reaches past start; one ending exactly there
      // does not overlap.
      auto it = covered.upper_bound(start);
      if (it != covered.begin() && std::prev(it)->second > start) --it;
      int at = start, merged0 = start, merged1 = end;
      // Only gaps between covered runs are handed out. With 5 to 10 covered, a field from 3 to 12
      // gets 3 to 5 and 10 to 12.
      while (it != covered.end() && it->first < end) {
        if (it->first > at) out.push_back({at, it->first, i});
        at = std::max(at, it->second);
        merged0 = std::min(merged0, it->first);
        merged1 = std::max(merged1, it->second);
        it = covered.erase(it);
      }
      if (at < end) out.push_back({at, end, i});
      covered.emplace(merged0, merged1);
    }
    std::sort(out.begin(), out.end(),
              [](const segment& a, const segment& b) { return a.start < b.start; });
  }
  byreading_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) byreading_[i] = i;
  std::sort(byreading_.begin(), byreading_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(fields[a].row, fields[a].col, a) < std::tie(fields[b].row, fields[b].col, b);
  });
  // Suffix minimum: byreading_ {2, 0, 1} gives firstfrom_ {0, 0, 1}.
  firstfrom_.resize(n);
  for (std::uint32_t i = n; i-- > 0;)
    firstfrom_[i] = i + 1 < n ? std::min(byreading_[i], firstfrom_[i + 1]) : byreading_[i];
}

std::optional<std::size_t> cellindex::startingat(int row, int col) const {
  // No field starts outside the 16-bit range that the keys are made of.
  if (row != static_cast<std::int16_t>(row) || col != static_cast<std::int16_t>(col))
    return std::nullopt;
  const auto it = starts_.find(cellkey(row, col));
  if (it == starts_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> cellindex::covering(int row, int col) const {
  const auto r = rows_.find(row);
  if (r == rows_.end()) return std::nullopt;
  const auto& segments = r->second;
  // The runs are disjoint, so only the last one starting at or before col can hold it.
  auto it = std::upper_bound(segments.begin(), segments.end(), col,
                             [](int c, const segment& s) { return c < s.start; });
  if (it == segments.begin()) return std::nullopt;
  --it;
  if (col >= it->end) return std::nullopt;
  return it->field;
}

std::optional<std::size_t> cellindex::after(std::span<const rec::field> fields, int row,
                                            int col) const {
  // The 0 is a dummy; the predicate compares with row and col.
  const auto it =
      std::upper_bound(byreading_.begin(), byreading_.end(), 0, [&](int, std::uint32_t i) {
        return fields[i].row > row || (fields[i].row == row && fields[i].col > col);
      });
  if (it == byreading_.end()) return std::nullopt;
  return firstfrom_[static_cast<std::size_t>(it - byreading_.begin())];
}

}  // namespace quintaro
