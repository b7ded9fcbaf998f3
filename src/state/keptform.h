#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/namedtext.h"

namespace quintaro {

// What is kept of one form between runs: the key it was kept under (the
// form's real path and field digest) and its input fields' texts and the
// memory's.
struct keptform {
  std::string path;
  std::string digest;
  std::vector<namedtext> texts;
};

// The first line of every state file.
inline constexpr std::string_view keptformheader = "quintaro form state 1";

// The file's text: the header, "path P", "fields D", then NAME=TEXT lines.
std::string keptformtext(const keptform& kept);
// None for a text that is no state file (another first line, no path or
// digest); a line among the texts that does not read is skipped.
std::optional<keptform> parsekeptform(std::string_view text);

}  // namespace quintaro
