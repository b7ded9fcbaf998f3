#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// Code page 437 text as it leaves the program (to the clipboard, to standard
// output): UTF-8 in a UTF-8 locale, else the printable ASCII stand-ins.
std::string exporttext(std::string_view cp437, bool utf8);

// Base64 with padding, as the terminal's clipboard sequence (OSC 52)
// carries the text.
std::string base64(std::string_view bytes);

}  // namespace quintaro
