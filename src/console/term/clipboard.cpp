/*
 * Converts code page 437 text for use outside the program and encodes bytes as base64.
 */
#include "console/term/clipboard.h"

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"
#include "console/utf8text.h"

namespace quintaro {

std::string exporttext(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (utf8)
      appendutf8(cp437tounicode(code), out);
    else
      out += cp437toascii(code);
  }
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    // Missing bytes count as 0 to keep the group at 24 bits. "A" gives 0x410000, then n + 1 = 2
    // digits and two pads: "QQ==".
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

}  // namespace quintaro
