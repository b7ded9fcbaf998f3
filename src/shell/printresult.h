#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

// --print: the screen and the keys on the controlling terminal, the result
// on the standard output the program was started with.

// Puts the controlling terminal (/dev/tty) on standard input and output,
// and gives back a descriptor of the standard output found, for the result;
// none, with a one-line reason, when there is no controlling terminal.
std::optional<int> takecontrollingterminal(std::string& failure);

// Writes the result with SIGPIPE ignored, so that a reader that has gone
// is an error to report; false, with errno set, when it cannot.
bool writeresult(int fd, std::string_view text);

}  // namespace quintaro
