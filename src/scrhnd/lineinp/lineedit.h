#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keyboard/keyevent.h"
#include "scrhnd/formdb.h"

// The editor's text operations: pure, they build new texts.
namespace quintaro {

struct splittext {
  std::string front;
  std::string rest;
};

// Inserts or overwrites a char_ event at `pos` (by the insert mode of `db`),
// or deletes at `pos` for del. No result for other events or a char_ at a
// negative position.
std::optional<std::string> edittext(const formdb& db, keyevent k, int pos, std::string_view old);
// Front and rest at `pos`, blanks filling a gap past the end; none when negative.
std::optional<splittext> splitat(int pos, std::string_view s);
std::string dropfirst(std::string_view s);
std::string cliptext(int n, std::string_view s);
// The text of the field's value record, or the empty text.
std::string fieldtext(const formdb& db, std::string_view name);
int min(int a, int b) noexcept;
int max(int a, int b) noexcept;

}  // namespace quintaro
