/*
 * Decodes one whole escape sequence into a mouse report, turning the terminal's one-based column
 * and row into zero-based cells.
 */
#include "term/mousereport.h"

#include <cstddef>
#include <cstdint>

#include "term/csinumbers.h"

namespace quintaro {

std::optional<mousereport> mousereportof(std::string_view seq) {
  if (seq.size() < 3 || seq[1] != '[') return std::nullopt;
  auto at = [&](std::size_t i) { return static_cast<int>(static_cast<std::uint8_t>(seq[i])); };
  auto cell = [](int v) { return v < 0 ? 0 : v; };
  if (seq[2] == 'M' && seq.size() == 6) {  // X10: button, column and row plus 32
    int b = at(3) - 32;
    // Column comes before row; a byte of 33 is cell 0, and lower ones clamp to it.
    return mousereport{b, cell(at(5) - 33), cell(at(4) - 33), (b & 3) == 3 && (b & 64) == 0};
  }
  const char last = seq.back();
  if (last != 'M' && last != 'm') return std::nullopt;
  const bool sgr = seq[2] == '<';
  auto nums = parsenumbers(seq.substr(sgr ? 3 : 2, seq.size() - (sgr ? 4 : 3)));
  if (!nums || nums->count != 3) return std::nullopt;
  int b = sgr ? nums->n[0] : nums->n[0] - 32;
  // Without '<', low bits 3 mean release unless wheel bit 64 is set: 35 less 32 gives 3, a
  // release.
  bool release = sgr ? last == 'm' : (b & 3) == 3 && (b & 64) == 0;
  return mousereport{b, cell(nums->n[2] - 1), cell(nums->n[1] - 1), release};
}

}  // namespace quintaro
