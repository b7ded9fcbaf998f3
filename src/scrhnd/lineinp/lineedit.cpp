/*
 * Builds the text that one key event leaves: the old text is split at the position, the typed
 * character goes between the parts, and overwriting drops the first character of the rest.
 */
#include "scrhnd/lineinp/lineedit.h"

#include <cstddef>

namespace quintaro {

std::optional<std::string> edittext(bool insert, keyevent k, int pos, std::string_view old) {
  if (k.kind == keykind::char_) {
    // Key decoding never gives the code 0; a text must never hold it.
    if (k.payload == 0) return std::nullopt;
    auto parts = splitat(pos, old);
    if (!parts) return std::nullopt;
    const char c = static_cast<char>(k.payload);
    std::string text = std::move(parts->front);
    text += c;
    if (insert)
      text += parts->rest;
    else
      text += dropfirst(parts->rest);
    return text;
  }
  if (k.kind == keykind::del) {
    // A del past the end gives the old text back unchanged, which is still a result.
    std::string text(old);
    if (pos >= 0 && static_cast<std::size_t>(pos) < text.size())
      text.erase(static_cast<std::size_t>(pos), 1);
    return text;
  }
  return std::nullopt;
}

std::optional<splittext> splitat(int pos, std::string_view s) {
  if (pos < 0) return std::nullopt;
  const auto p = static_cast<std::size_t>(pos);
  if (p <= s.size()) return splittext{std::string(s.substr(0, p)), std::string(s.substr(p))};
  // Position 5 in "abc" gives "abc" and two blanks as front, so the typed character lands at index
  // 5.
  std::string front(s);
  front.append(p - s.size(), ' ');
  return splittext{std::move(front), {}};
}

std::string dropfirst(std::string_view s) {
  if (s.empty()) return {};
  return std::string(s.substr(1));
}

std::string cliptext(int n, std::string_view s) {
  // A negative n cast to size_t would be huge and keep the whole text.
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

}  // namespace quintaro
