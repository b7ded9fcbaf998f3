#include "calc/formulaorder.h"

#include <algorithm>
#include <cstdint>

namespace quintaro {

std::variant<std::vector<std::size_t>, formulacycle> orderformulas(
    std::span<const std::vector<std::size_t>> reads) {
  enum class mark : std::uint8_t { unseen, open, done };
  const std::size_t n = reads.size();
  std::vector<mark> marks(n, mark::unseen);
  std::vector<std::size_t> order;
  order.reserve(n);
  // A depth-first walk with its own stack (a chain of formulas can be as long
  // as the form allows): each frame is a formula and the next read to follow.
  struct frame {
    std::size_t formula;
    std::size_t next;
  };
  std::vector<frame> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (marks[start] != mark::unseen) continue;
    marks[start] = mark::open;
    stack.push_back({start, 0});
    while (!stack.empty()) {
      frame& top = stack.back();
      if (top.next == reads[top.formula].size()) {
        marks[top.formula] = mark::done;
        order.push_back(top.formula);
        stack.pop_back();
        continue;
      }
      const std::size_t to = reads[top.formula][top.next++];
      if (marks[to] == mark::done) continue;
      if (marks[to] == mark::open) {
        // The open frames from `to` on form the cycle.
        formulacycle cycle;
        auto from = std::find_if(stack.begin(), stack.end(),
                                 [&](const frame& f) { return f.formula == to; });
        for (auto f = from; f != stack.end(); ++f) cycle.members.push_back(f->formula);
        std::rotate(cycle.members.begin(),
                    std::min_element(cycle.members.begin(), cycle.members.end()),
                    cycle.members.end());
        cycle.members.push_back(cycle.members.front());
        return cycle;
      }
      marks[to] = mark::open;
      stack.push_back({to, 0});
    }
  }
  return order;
}

}  // namespace quintaro
