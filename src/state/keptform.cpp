/*
 * Turns a form's kept state into text and back, one item to a line. The first three lines are read
 * by position, and a wrong one refuses the whole text, while each line after them stands or falls
 * alone.
 */
#include "state/keptform.h"

namespace quintaro {

namespace {

constexpr std::string_view pathkey = "path ";
constexpr std::string_view digestkey = "fields ";

// The next line of `text` from `pos`, without its line end.
std::string_view nextline(std::string_view text, std::size_t& pos) {
  const std::size_t end = text.find('\n', pos);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end;
  const std::string_view line = text.substr(pos, stop - pos);
  // With no '\n' left, `pos` lands on the size, which ends the loop in parsekeptform: "ab\ncd"
  // moves it 0, 3, 5.
  pos = end == std::string_view::npos ? text.size() : end + 1;
  return line;
}

}  // namespace

std::string keptformtext(const keptform& kept) {
  std::string out(keptformheader);
  out += '\n';
  out += pathkey;
  out += escapefield(kept.path);
  out += '\n';
  out += digestkey;
  // Written raw, unlike the path, so the digest must hold no line end.
  out += kept.digest;
  out += '\n';
  for (const namedtext& t : kept.texts) out += namedtextline(t) + '\n';
  return out;
}

std::optional<keptform> parsekeptform(std::string_view text) {
  std::size_t pos = 0;
  if (nextline(text, pos) != keptformheader) return std::nullopt;
  const std::string_view path = nextline(text, pos);
  const std::string_view digest = nextline(text, pos);
  if (!path.starts_with(pathkey) || !digest.starts_with(digestkey)) return std::nullopt;
  keptform kept;
  auto realpath = unescapefield(path.substr(pathkey.size()));
  if (!realpath) return std::nullopt;
  kept.path = std::move(*realpath);
  kept.digest = digest.substr(digestkey.size());
  while (pos < text.size())
    if (auto t = parsenamedtext(nextline(text, pos))) kept.texts.push_back(std::move(*t));
  return kept;
}

}  // namespace quintaro
