#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quintaro {

// A text from outside (a file, the environment) fit to stand in a message:
// in single quotes, at most `shown` characters, and every byte a terminal
// could take for a control written as \xNN.
std::string quoted(std::string_view text, std::size_t shown = 32);

}  // namespace quintaro
