#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace quintaro {

namespace {

// Glyphs of the PC screen. 0 shows as a blank; 1-31 and 127 have their own
// pictures on a PC and are never controls on screen.
constexpr std::array<char32_t, 256> glyphs = [] {
  std::array<char32_t, 256> g{};
  constexpr char32_t low[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
  constexpr char32_t high[128] = {
      // 0x80
      U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
      U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
      // 0x90
      U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
      U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
      // 0xA0
      U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
      U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
      // 0xB0
      U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
      U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
      // 0xC0
      U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
      U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
      // 0xD0
      U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
      U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
      // 0xE0
      U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
      U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
      // 0xF0
      U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
      U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};
  for (std::size_t i = 0; i < 32; ++i) g[i] = low[i];
  for (std::size_t i = 32; i < 127; ++i) g[i] = static_cast<char32_t>(i);
  g[127] = U'\u2302';
  for (std::size_t i = 0; i < 128; ++i) g[128 + i] = high[i];
  return g;
}();

// Characters that other character sets use for the same PC glyph, so text
// typed from those reaches the byte the PC had.
constexpr std::pair<char32_t, std::uint8_t> aliases[] = {
    {U'\u03B2', 0xE1},  // Greek beta for sharp s
    {U'\u03BC', 0xE6},  // Greek mu for micro sign
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2211', 0xE4},  // n-ary summation
    {U'\u2205', 0xED},  // empty set
    {U'\u03D5', 0xED},  // phi symbol
    {U'\u2208', 0xEE},  // element of
    {U'\u2202', 0xEB},  // partial differential
};

struct entry {
  char32_t ch;
  std::uint8_t code;
};

// Every glyph but the blank of 0, and the aliases, sorted for lookup.
constexpr std::size_t reversesize = 255 + std::size(aliases);
constexpr std::array<entry, reversesize> reverse = [] {
  std::array<entry, reversesize> r{};
  std::size_t n = 0;
  for (std::size_t i = 1; i < 256; ++i) r[n++] = {glyphs[i], static_cast<std::uint8_t>(i)};
  for (const auto& [ch, code] : aliases) r[n++] = {ch, code};
  std::sort(r.begin(), r.end(), [](const entry& a, const entry& b) { return a.ch < b.ch; });
  return r;
}();

constexpr bool uniquereverse() {
  for (std::size_t i = 1; i < reverse.size(); ++i)
    if (reverse[i - 1].ch == reverse[i].ch) return false;
  return true;
}
static_assert(uniquereverse(), "two bytes share a glyph");

// Printable stand-ins for 0-31, 127 and 128-255 (the printable ASCII range
// stands for itself). Box drawing becomes + - |, letters lose their accents.
constexpr std::string_view asciilow = " oo****o#o#mf??*><|!PS-|^v><L-^v";
constexpr std::string_view asciihigh =
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--?\?!<>"  // 0xA0
    ":%#|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "aBGpSsutFOOd8fen"   // 0xE0
    "=+><||/~o..vn2# ";  // 0xF0

static_assert(asciilow.size() == 32 && asciihigh.size() == 128, "stand-in tables have wrong sizes");

}  // namespace

char32_t cp437tounicode(std::uint8_t code) noexcept {
  return glyphs[code];
}

std::optional<std::uint8_t> unicodetocp437(char32_t ch) noexcept {
  if (ch >= 0x20 && ch <= 0x7E) return static_cast<std::uint8_t>(ch);
  auto it = std::lower_bound(reverse.begin(), reverse.end(), ch,
                             [](const entry& e, char32_t c) { return e.ch < c; });
  if (it == reverse.end() || it->ch != ch) return std::nullopt;
  return it->code;
}

char cp437toascii(std::uint8_t code) noexcept {
  if (code < 32) return asciilow[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return asciihigh[code - 128];
}

}  // namespace quintaro
