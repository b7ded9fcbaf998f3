/*
 * Checks that formulas are ordered so that each comes after those it reads, or that a cycle is
 * reported instead. Formulas are plain indexes: r[f] lists the formulas that f reads. Where
 * several orders are valid, the tests check the rule itself and not one fixed list.
 */
#include "calc/formulaorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace quintaro {
namespace {

using reads = std::vector<std::vector<std::size_t>>;

// The wrong alternative is recorded as a failure and yields an empty list, so std::get does not
// throw.
std::vector<std::size_t> orderof(const reads& r) {
  auto out = orderformulas(r);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::size_t>>(out));
  return std::holds_alternative<std::vector<std::size_t>>(out)
             ? std::get<std::vector<std::size_t>>(out)
             : std::vector<std::size_t>{};
}

std::vector<std::size_t> cycleof(const reads& r) {
  auto out = orderformulas(r);
  EXPECT_TRUE(std::holds_alternative<formulacycle>(out));
  return std::holds_alternative<formulacycle>(out) ? std::get<formulacycle>(out).members
                                                   : std::vector<std::size_t>{};
}

// Every formula once, each after the formulas it reads.
void expectsound(const reads& r, const std::vector<std::size_t>& order) {
  ASSERT_EQ(order.size(), r.size());
  std::vector<std::size_t> place(r.size());
  // Inverts the order into each formula's position, so that two formulas can be compared directly.
  for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
  for (std::size_t f = 0; f < r.size(); ++f)
    for (std::size_t input : r[f]) EXPECT_LT(place[input], place[f]) << f << " reads " << input;
}

TEST(OrderFormulas, InputsComeFirst) {
  EXPECT_EQ(orderof({{}, {}, {}}), (std::vector<std::size_t>{0, 1, 2}));
  // Formula 0 reads 1 and 1 reads 2, so only 2, 1, 0 will do.
  EXPECT_EQ(orderof({{1}, {2}, {}}), (std::vector<std::size_t>{2, 1, 0}));
  for (const reads& r : {reads{{1, 2}, {2}, {}}, reads{{}, {0}, {0, 1}, {2, 1}},
                         reads{{3}, {3}, {0, 1}, {}}, reads{{1, 1, 1}, {}}})
    expectsound(r, orderof(r));
}

TEST(OrderFormulas, NamesTheCycleFromItsFirstFormula) {
  // The first member is repeated at the end, so a formula reading itself gives two entries.
  EXPECT_EQ(cycleof({{0}}), (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(cycleof({{1}, {0}}), (std::vector<std::size_t>{0, 1, 0}));
  // Found from 0, entered at 1: still named from its first formula, 1.
  EXPECT_EQ(cycleof({{1}, {2}, {3}, {1}}), (std::vector<std::size_t>{1, 2, 3, 1}));
  // Here the reads run 1 to 3, 3 to 2 and 2 back to 1; formula 0 stands apart.
  EXPECT_EQ(cycleof({{}, {3}, {1}, {2}}), (std::vector<std::size_t>{1, 3, 2, 1}));
  // The formula before the cycle is not part of it.
  EXPECT_EQ(cycleof({{2}, {}, {3}, {2}}), (std::vector<std::size_t>{2, 3, 2}));
}

TEST(OrderFormulas, ALongChainNeedsNoDeepRecursion) {
  constexpr std::size_t n = 200000;
  reads r(n);
  for (std::size_t i = 0; i + 1 < n; ++i) r[i] = {i + 1};
  const auto order = orderof(r);
  ASSERT_EQ(order.size(), n);
  EXPECT_EQ(order.front(), n - 1);
  EXPECT_EQ(order.back(), 0u);
  // The last formula now reads the first, closing the chain into a cycle of all n formulas; the
  // repeated first member makes n + 1.
  r[n - 1] = {0};
  EXPECT_EQ(cycleof(r).size(), n + 1);
}

}  // namespace
}  // namespace quintaro
