#include "term/termglyph.h"

#include <cstdint>
#include <utility>

#include "text/cp437.h"

namespace quintaro {

namespace {

// Code page 437 bytes that a terminal's line-drawing set can show, with the
// acsc letter for each. Double lines become single ones.
constexpr std::pair<std::uint8_t, char> linedrawing[] = {
    {179, 'x'},
    {180, 'u'},
    {181, 'u'},
    {182, 'u'},
    {183, 'k'},
    {184, 'k'},
    {185, 'u'},
    {186, 'x'},
    {187, 'k'},
    {188, 'j'},
    {189, 'j'},
    {190, 'j'},
    {191, 'k'},
    {192, 'm'},
    {193, 'v'},
    {194, 'w'},
    {195, 't'},
    {196, 'q'},
    {197, 'n'},
    {198, 't'},
    {199, 't'},
    {200, 'm'},
    {201, 'l'},
    {202, 'v'},
    {203, 'w'},
    {204, 't'},
    {205, 'q'},
    {206, 'n'},
    {207, 'v'},
    {208, 'v'},
    {209, 'w'},
    {210, 'w'},
    {211, 'm'},
    {212, 'm'},
    {213, 'l'},
    {214, 'l'},
    {215, 'n'},
    {216, 'n'},
    {217, 'j'},
    {218, 'l'},
    // Shades, the full block and symbols the set has.
    {176, 'a'},
    {177, 'a'},
    {178, 'a'},
    {219, '0'},
    {4, '`'},
    {248, 'f'},
    {241, 'g'},
    {7, '~'},
    {249, '~'},
    {24, '-'},
    {25, '.'},
    {26, '+'},
    {27, ','},
    {243, 'y'},
    {242, 'z'},
    {227, '{'},
    {156, '}'}};

// What may go to the terminal as a character: no C0 or C1 control, no DEL.
bool printable(char32_t ch) noexcept {
  return ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0);
}

}  // namespace

glyphset makeglyphs(const std::function<bool(char32_t)>& shows, std::string_view acsletters) {
  glyphset g;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t own = cp437tounicode(byte);
    if (printable(own) && (own < 0x7f || shows(own))) {
      g[byte] = {own, false};
      continue;
    }
    const char ascii = cp437toascii(byte);
    g[byte] = {printable(static_cast<unsigned char>(ascii)) ? static_cast<char32_t>(ascii) : U'?',
               false};
  }
  for (const auto& [byte, letter] : linedrawing) {
    // Only where the terminal lacks the glyph itself.
    if (g[byte].ch != cp437tounicode(byte) && acsletters.find(letter) != std::string_view::npos)
      g[byte] = {static_cast<char32_t>(letter), true};
  }
  return g;
}

std::string acslettersof(std::string_view acsc) {
  std::string letters;
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) letters += acsc[i];
  return letters;
}

}  // namespace quintaro
