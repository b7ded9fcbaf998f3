#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/namedtext.h"

namespace quintaro {

// One result the user took: when (UTC, ISO 8601), from which form (its name
// and real path), which field, the text it showed and its value, and every
// input field and the memory as they stood.
struct historyrecord {
  std::string time;  // 2027-01-04T14:05:09Z
  std::string form;
  std::string path;
  std::string field;  // code page 437, as the texts
  std::string shown;
  std::string value;
  std::vector<namedtext> inputs;
  friend bool operator==(const historyrecord&, const historyrecord&) = default;
};

// The first line of the history file.
inline constexpr std::string_view historyheader = "quintaro history 1";

// One line, without its line end: the fields above separated by tabs, the
// inputs last as NAME=VALUE (UTF-8, escaped as namedtextline does).
std::string historyline(const historyrecord& r);
// None for a line that is no record (the header among them).
std::optional<historyrecord> parsehistoryline(std::string_view line);

// The same record as one JSON object (UTF-8), without a line end.
std::string historyjson(const historyrecord& r);

// A time as the record holds it.
std::string isotime(std::time_t t);

}  // namespace quintaro
