#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// Base64 with padding, as the terminal's clipboard sequence (OSC 52)
// carries the text.
std::string base64(std::string_view bytes);

}  // namespace quintaro
