// Bracketed pastes on arbitrary terminal input: the splitter that takes them
// out of the stream and the reader that turns a body into typed text.
//
// The input's first byte turns UTF-8 on or off, the rest is the stream.
// Against a plain scan of the stream for the markers:
// - the bytes passed on to the key parser are the stream without its
//   pastes (start marker, body, end marker), in order;
// - each paste comes whole, in its place; one left open at the end is
//   still under way;
// - a paste's text holds no control character and no more than the cap;
//   below the cap, its ASCII is the body's printable ASCII (with UTF-8 off,
//   its text is the body without controls);
// - with UTF-8 on, C1 controls (the UTF-8 forms of CSI, OSC, DCS, APC, PM,
//   SOS, ST) put between characters of a body change nothing of its text;
// - a body made longer than 4,096 bytes is its text and then what was added,
//   up to the cap;
// - memory does not grow with the stream beyond the cap of a paste.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzcheck.h"
#include "term/pastereader.h"

namespace quintaro {
namespace {

using fuzz::printable;

constexpr std::string_view startmarker = "\x1b[200~";
constexpr std::string_view endmarker = "\x1b[201~";

struct split {
  std::string passed;
  std::vector<std::string> bodies;  // of the pastes that ended
  std::vector<std::size_t> at;      // how much had passed when each came
  bool open = false;                // a paste is under way at the end
};

// The markers found by plain search; neither marker can overlap itself.
split reference(std::string_view s) {
  split r;
  for (std::size_t pos = 0;;) {
    const std::size_t start = s.find(startmarker, pos);
    if (start == std::string_view::npos) {
      r.passed += s.substr(pos);
      return r;
    }
    r.passed += s.substr(pos, start - pos);
    const std::size_t body = start + startmarker.size();
    const std::size_t end = s.find(endmarker, body);
    if (end == std::string_view::npos) {
      r.open = true;
      return r;
    }
    r.bodies.emplace_back(s.substr(body, end - body));
    r.at.push_back(r.passed.size());
    pos = end + endmarker.size();
  }
}

bool control(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return b < 0x20 || b == 0x7F;
}

// The text of one paste body.
std::string readpaste(bool utf8, std::string_view body) {
  pastereader reader(utf8);
  for (char c : body) reader.feed(static_cast<std::uint8_t>(c));
  for (char c : endmarker) reader.feed(static_cast<std::uint8_t>(c));
  return reader.text();
}

constexpr std::string_view c1controls[] = {"\xc2\x9b", "\xc2\x9d", "\xc2\x90", "\xc2\x9f",
                                           "\xc2\x9e", "\xc2\x98", "\xc2\x9c"};

std::string printableascii(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!control(c) && static_cast<std::uint8_t>(c) < 0x80) out += c;
  return out;
}

void check(std::string_view input) {
  if (input.empty()) return;
  const bool utf8 = (static_cast<std::uint8_t>(input[0]) & 1) != 0;
  const std::string_view stream = input.substr(1);
  const split want = reference(stream);

  std::string passed;
  std::vector<std::string> texts;
  std::vector<std::size_t> at;
  bool open = false;
  {
    pastesplitter splitter(utf8);
    for (char c : stream) {
      if (auto text = splitter.feed(static_cast<std::uint8_t>(c), passed)) {
        texts.push_back(std::move(*text));
        at.push_back(passed.size());
      }
    }
    splitter.flushheld(passed);
    open = splitter.inpaste();
  }
  FUZZ_REQUIRE(passed == want.passed, "the bytes passed on are not the stream without its pastes",
               printable(input) + "\n  passed: " + printable(passed) +
                   "\n  wanted: " + printable(want.passed));
  FUZZ_REQUIRE(texts.size() == want.bodies.size() && at == want.at && open == want.open,
               "the pastes are not those of the stream", printable(input));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const std::string& body = want.bodies[i];
    FUZZ_REQUIRE(text.size() <= pastereader::cap, "a paste longer than the cap",
                 std::to_string(text.size()) + " characters");
    for (char c : text)
      FUZZ_REQUIRE(!control(c), "a control character in a paste's text",
                   printable(input) + "\n  text: " + printable(text));
    const std::string longer = body + std::string(5000, 'x');
    FUZZ_REQUIRE(
        readpaste(utf8, longer) == (text + std::string(5000, 'x')).substr(0, pastereader::cap),
        "a body past 4,096 bytes is not its text and then the rest up to the cap", printable(body));
    if (utf8) {
      // Between characters: where the byte before is ASCII (or none).
      std::string withc1;
      std::size_t k = 0;
      for (std::size_t j = 0; j <= body.size(); ++j) {
        if (j == 0 || static_cast<std::uint8_t>(body[j - 1]) < 0x80)
          withc1 += c1controls[k++ % std::size(c1controls)];
        if (j < body.size()) withc1 += body[j];
      }
      FUZZ_REQUIRE(readpaste(utf8, withc1) == text, "a C1 control in a paste left a trace",
                   printable(withc1) + "\n  text: " + printable(readpaste(utf8, withc1)));
    }
    if (text.size() == pastereader::cap) continue;
    if (utf8) {
      FUZZ_REQUIRE(printableascii(text) == printableascii(body),
                   "a paste's ASCII is not its body's",
                   printable(body) + "\n  text: " + printable(text));
    } else {
      std::string kept;
      for (char c : body)
        if (!control(c)) kept += c;
      FUZZ_REQUIRE(text == kept, "without UTF-8 a paste is not its body less the controls",
                   printable(body) + "\n  text: " + printable(text));
    }
  }
  // Again, keeping nothing of what comes out: what stays allocated is the
  // splitter's own, at most one paste's text up to the cap (in a string that
  // may have grown past it).
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  std::size_t most = 0;
  {
    pastesplitter splitter(utf8);
    std::string pass;
    pass.reserve(64);
    for (char c : stream) {
      const auto text = splitter.feed(static_cast<std::uint8_t>(c), pass);
      pass.clear();
      const std::size_t now = __sanitizer_get_current_allocated_bytes();
      if (now > before) most = std::max(most, now - before);
    }
  }
  FUZZ_REQUIRE(most <= 2 * pastereader::cap + 256, "the splitter grew with the stream",
               std::to_string(most) + " bytes for a stream of " + std::to_string(stream.size()));
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quintaro::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
