#include "term/capparams.h"

#include <cstddef>

namespace quintaro {

namespace {

// What the string has pushed, as far as the kinds go: a parameter by its
// number, or a number made by the string itself.
constexpr int made = 0;
constexpr std::size_t depth = 16;

}  // namespace

bool paramsfit(std::string_view cap, int count, bool strings) noexcept {
  int stack[depth]{};
  std::size_t top = 0;
  const auto push = [&](int what) {
    if (top < depth) stack[top++] = what;
  };
  // An empty stack gives the next parameter in turn, as termcap strings
  // without %p use them; unknown here, so it fits nothing.
  const auto pop = [&]() { return top > 0 ? stack[--top] : -1; };
  // A value printed as a number, or as a string.
  const auto asnumber = [&]() {
    const int what = pop();
    return !strings || what == made;
  };
  const auto asstring = [&]() {
    const int what = pop();
    return strings && what > 0;
  };
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') continue;
    if (++i == cap.size()) return true;
    char c = cap[i];
    switch (c) {
      case '%':
      case 'i':
      case '?':
      case 't':
      case 'e':
      case ';':
        continue;
      case 'p':
        if (++i == cap.size() || cap[i] < '1' || cap[i] > '9') return false;
        if (cap[i] - '0' > count) return false;
        push(cap[i] - '0');
        continue;
      case 'P':
        ++i;
        pop();
        continue;
      case 'g':
        ++i;
        push(made);
        continue;
      case '\'':
        i += 2;
        push(made);
        continue;
      case '{':
        while (i < cap.size() && cap[i] != '}') ++i;
        push(made);
        continue;
      case 'l':
        // The length of a string parameter.
        if (!asstring()) return false;
        push(made);
        continue;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O':
        pop();
        pop();
        push(made);
        continue;
      case '!':
      case '~':
        pop();
        push(made);
        continue;
      case 'c':
        if (!asnumber()) return false;
        continue;
      default:
        break;
    }
    // printf's form: %[[:]flags][width[.precision]][doxXs].
    if (c == ':') {
      if (++i == cap.size()) return false;
      c = cap[i];
    }
    while (c == '-' || c == '+' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9')) {
      if (++i == cap.size()) return false;
      c = cap[i];
    }
    switch (c) {
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        if (!asnumber()) return false;
        continue;
      case 's':
        if (!asstring()) return false;
        continue;
      default:
        return false;  // nothing the library knows
    }
  }
  return true;
}

}  // namespace quintaro
