#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// Code page 437 text as it leaves the program (to the clipboard, to standard
// output): UTF-8 in a UTF-8 locale, else the printable ASCII stand-ins.
std::string exporttext(std::string_view cp437, bool utf8);

}  // namespace quintaro
