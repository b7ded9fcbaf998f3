#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "calc/calcvalue.h"

namespace quintaro {

// A field as --eval writes it: its name and its whole text, in code page 437.
struct shownfield {
  std::string name;
  std::string text;  // trailing blanks cut; empty for none
  std::string raw;   // the value behind a format: the number's own text
};

// Why --eval writes nothing: one line and the exit status.
struct evalrefusal {
  int status = 0;
  std::string line;
};

// --eval: the form checked as --check checks it, each NAME=VALUE of
// `settings` typed into its field (and checked as leaving the field checks
// it; `Memory` sets the memory), then every field computed once at `now`, in
// form order. Refused: a form that would not run, an unknown name, an output
// field, a text the field cannot take; a run-time error, with status 1.
std::variant<std::vector<shownfield>, evalrefusal> evalform(const std::string& file,
                                                            std::span<const std::string> settings,
                                                            const clockface& now);

// The fields as lines, NAME<TAB>TEXT, in UTF-8 or else ASCII stand-ins (as
// --print writes); or as one JSON object in UTF-8, the first field of a
// name as its key.
std::string fieldlines(std::span<const shownfield> fields, bool utf8, bool raw = false);
std::string fieldjson(std::span<const shownfield> fields);

}  // namespace quintaro
