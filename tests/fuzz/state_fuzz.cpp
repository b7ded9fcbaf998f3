// What is kept between runs, read back from arbitrary bytes: a history
// line and a form's state file, as a corrupt or foreign file would hold.
//
// The first byte picks the reader, the rest is its text. Properties:
// - reading never fails other than by giving no result;
// - whatever reads is written back as text that reads the same again, and
//   a history record is one line without a control character;
// - a field's escaping gives back the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzcheck.h"
#include "state/historyrecord.h"
#include "state/keptform.h"

namespace quintaro {
namespace {

using fuzz::printable;

void historyline_(std::string_view text) {
  const auto r = parsehistoryline(text);
  if (!r) return;
  const std::string line = historyline(*r);
  for (const char c : line)
    FUZZ_REQUIRE(static_cast<unsigned char>(c) >= 32 || c == '\t', "a record is one line of text",
                 printable(line));
  const auto again = parsehistoryline(line);
  FUZZ_REQUIRE(again && *again == *r, "a record written reads back the same", printable(line));
}

void keptform_(std::string_view text) {
  const auto k = parsekeptform(text);
  if (!k) return;
  const std::string written = keptformtext(*k);
  const auto again = parsekeptform(written);
  FUZZ_REQUIRE(
      again && again->path == k->path && again->digest == k->digest && again->texts == k->texts,
      "a state written reads back the same", printable(written));
}

void escape_(std::string_view text) {
  const std::string escaped = escapefield(text);
  FUZZ_REQUIRE(escaped.find_first_of("\t\n") == std::string::npos, "an escaped field has no tab",
               printable(escaped));
  FUZZ_REQUIRE(unescapefield(escaped) == std::string(text), "escaping gives the bytes back",
               printable(text));
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      quintaro::historyline_(text);
      break;
    case 1:
      quintaro::keptform_(text);
      break;
    default:
      quintaro::escape_(text);
      break;
  }
  return 0;
}
