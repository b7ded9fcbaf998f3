#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "formdb/formdb.h"

namespace quintaro {

// How deep `screen` records may nest inside one line.
inline constexpr int maxscreennesting = 64;

// Reads one line of a form file: the line without its line feed and with its
// carriage returns already dropped. Gives the record, or one short phrase
// saying what is wrong (e.g. "expected ',' after the row").
std::variant<rec::record, std::string> parseformline(std::string_view line);

}  // namespace quintaro
