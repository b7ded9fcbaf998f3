#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keyboard/keyevent.h"

// The editor's text operations: pure, they build new texts.
namespace quintaro {

struct splittext {
  std::string front;
  std::string rest;
};

// Inserts (with `insert`) or overwrites a char_ event at `pos`, or deletes at
// `pos` for del. No result for other events or a char_ at a negative position.
std::optional<std::string> edittext(bool insert, keyevent k, int pos, std::string_view old);
// Front and rest at `pos`, blanks filling a gap past the end; none when negative.
std::optional<splittext> splitat(int pos, std::string_view s);
std::string dropfirst(std::string_view s);
std::string cliptext(int n, std::string_view s);

}  // namespace quintaro
