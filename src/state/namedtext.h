#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formdb/formdb.h"

namespace quintaro {

// A field's text as it is kept: its name and text in code page 437, as the
// form database holds them.
struct namedtext {
  std::string name;
  std::string text;
  friend bool operator==(const namedtext&, const namedtext&) = default;
};

// NAME=TEXT in UTF-8, as --eval takes it; a backslash, tab or line end
// written \\, \t, \n so that it stays one field of one line.
std::string namedtextline(const namedtext& t);
// The same read back; none when it is no NAME=TEXT or not UTF-8.
std::optional<namedtext> parsenamedtext(std::string_view line);

// Text kept in a line of a file: \\, \t and \n for a backslash, a tab and a
// line end, \xNN for any other control; and back (none for a lone or
// unknown escape).
std::string escapefield(std::string_view text);
std::optional<std::string> unescapefield(std::string_view text);

// The texts of the named fields now, the empty text for none.
std::vector<namedtext> currenttexts(const formdb& db, std::span<const std::string> names);

// Puts kept texts into the form: each one whose name is among `names`, cut
// to its field's length and taken only when `check` takes it for the
// field's type (a name without a field, such as Memory, is a real number
// of any length). Every other text is dropped. The count taken.
std::size_t applytexts(formdb& db, std::span<const namedtext> texts,
                       std::span<const std::string> names, formdb::textcheck check);

}  // namespace quintaro
