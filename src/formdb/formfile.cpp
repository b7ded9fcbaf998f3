#include "formdb/formfile.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <variant>

#include "formdb/formline.h"
#include "formdb/formread.h"

namespace quintaro {

namespace {

// U+20AC, as Unicode names its characters.
std::string codepointname(char32_t ch) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

// Records the lines of one file, one at a time, counting them.
class recorder {
 public:
  recorder(const std::string& filename, bool utf8, formdb& db, const recordobserver& onrecord,
           std::string& failure)
      : filename_(filename), utf8_(utf8), db_(db), onrecord_(onrecord), failure_(failure) {}

  // One line: in code page 437, read by the grammar, recorded.
  bool take(std::string_view raw) {
    ++lineno_;
    auto line = cp437line(raw, utf8_);
    if (const char32_t* missing = std::get_if<char32_t>(&line))
      return fail(lineno_,
                  "the character " + codepointname(*missing) + " has no code page 437 form");
    const std::string& text = std::get<std::string>(line);
    // A blank line, or one whose first non-blank character is '#', is a comment.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') return true;
    auto parsed = parseformline(text);
    if (auto* bad = std::get_if<std::string>(&parsed)) return fail(lineno_, *bad);
    auto& record = std::get<rec::record>(parsed);
    std::visit(
        [this](auto& r) {
          if constexpr (requires { r.line; }) r.line = lineno_;
        },
        record.kind);
    if (onrecord_) onrecord_(record, lineno_);
    db_.add(std::move(record));
    return true;
  }

  bool fail(long line, const std::string& why) {
    failure_ = filename_ + ":" + std::to_string(line) + ": " + why;
    return false;
  }

  long lines() const noexcept { return lineno_; }

 private:
  const std::string& filename_;
  const bool utf8_;
  formdb& db_;
  const recordobserver& onrecord_;
  std::string& failure_;
  long lineno_ = 0;
};

}  // namespace

bool formfileloader(const std::string& filename, formdb& db, std::string& failure,
                    const recordobserver& onrecord) {
  const auto text = readformfile(filename, failure);
  if (!text) return false;
  recorder lines(filename, text->utf8, db, onrecord, failure);

  // Every line ended by a line feed.
  const std::string_view all = text->lines();
  std::size_t begin = 0;
  for (std::size_t end; (end = all.find('\n', begin)) != std::string_view::npos; begin = end + 1)
    if (!lines.take(all.substr(begin, end - begin))) return false;
  if (text->toolarge)
    return lines.fail(lines.lines() + 1,
                      "the file is larger than " + std::to_string(maxformfilesize >> 20) + " MiB");

  // The last line needs no line feed; carriage returns alone make no line.
  const std::string_view last = all.substr(begin);
  if (last.find_first_not_of('\r') != std::string_view::npos && !lines.take(last)) return false;
  if (lines.lines() == 0) {
    failure = filename + ": the file is empty";
    return false;
  }
  return true;
}

}  // namespace quintaro
