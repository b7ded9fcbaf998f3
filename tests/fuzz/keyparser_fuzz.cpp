// The key parser on arbitrary terminal input, in two readings of each input.
//
// As a raw byte stream: the same keys however the stream is cut into reads,
// only PC key bytes out (no 127, every 0 followed by an extended code the
// tables can give), nothing held after a pause, and memory that does not grow
// with the stream.
//
// As a script of whole pieces a terminal sends (typed characters, key
// strings, unknown CSI sequences, mouse reports, OSC / DCS / APC / PM / SOS
// strings, lone Escs, junk without Esc) with pauses and discards between
// them: no byte after the Esc of a terminal string or mouse report is ever
// typed, a key string gives one extended key at most, and again the same
// keys however the script's bytes are cut.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/pckey.h"
#include "fuzzcheck.h"
#include "term/keyparser.h"

namespace quintaro {
namespace {

using fuzz::printable;
using bytes = std::deque<std::uint8_t>;

// Every extended code the tables (and the taught strings below) can give.
const std::array<bool, 256> extendedcodes = [] {
  std::array<bool, 256> ok{};
  auto range = [&](int from, int to) {
    for (int c = from; c <= to; ++c) ok[static_cast<std::size_t>(c)] = true;
  };
  range(pcext::f1, pcext::f10);
  range(pcext::shiftf1, pcext::altf10);
  range(pcext::f11, pcext::altf12);
  range(pcext::ctrlleft, pcext::ctrlhome);
  for (int c : {pcext::ctrlat,  pcext::btab,    pcext::home,     pcext::up,      pcext::pgup,
                pcext::left,    pcext::right,   pcext::end,      pcext::down,    pcext::pgdn,
                pcext::ins,     pcext::del,     pcext::ctrlpgup, pcext::ctrlup,  pcext::ctrldown,
                pcext::ctrlins, pcext::ctrldel, pcext::ctrltab,  pcext::althome, pcext::altup,
                pcext::altpgup, pcext::altleft, pcext::altright, pcext::altend,  pcext::altdown,
                pcext::altpgdn, pcext::altins,  pcext::altdel,   pcext::alttab})
    ok[static_cast<std::size_t>(c)] = true;
  return ok;
}();

std::string shown(const bytes& b) {
  std::string s(b.begin(), b.end());
  return printable(s);
}

void checkkeybytes(const bytes& out, std::string_view input) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    FUZZ_REQUIRE(out[i] != 127, "127 came out", printable(input));
    if (out[i] != 0) continue;
    FUZZ_REQUIRE(i + 1 < out.size(), "a 0 without its extended code", printable(input));
    FUZZ_REQUIRE(extendedcodes[out[i + 1]],
                 "an extended code no table gives: " + std::to_string(out[i + 1]),
                 printable(input));
    ++i;
  }
}

void teach(keyparser& p, bool utf8) {
  p.setutf8(utf8);
  // What a terminfo entry teaches: one that overrides a built-in string,
  // and a VT52 one outside the built-in grammar.
  p.addsequence("\x1b[23~", pckey::ext(pcext::f11));
  p.addsequence(
      "\x1b"
      "A",
      pckey::ext(pcext::up));
}

// Feeds `stream` in pieces of 1 to 16 bytes, cut also at each of `cuts`
// (ascending), where `at` is called.
template <typename At>
void feedinpieces(keyparser& p, std::string_view stream, const std::vector<std::size_t>& cuts,
                  std::uint64_t seed, bytes& out, At at) {
  std::mt19937_64 rng(seed);
  std::size_t pos = 0;
  std::size_t next = 0;
  while (pos < stream.size() || next < cuts.size()) {
    while (next < cuts.size() && cuts[next] == pos) at(next++);
    if (pos == stream.size()) break;
    std::size_t n = std::uniform_int_distribution<std::size_t>(1, 16)(rng);
    if (next < cuts.size()) n = std::min(n, cuts[next] - pos);
    n = std::min(n, stream.size() - pos);
    p.feed(stream.substr(pos, n), out);
    pos += n;
  }
}

void rawstream(std::string_view input, std::uint64_t seed) {
  if (input.empty()) return;
  const bool utf8 = (static_cast<std::uint8_t>(input[0]) & 1) != 0;
  const std::string_view stream = input.substr(1);
  keyparser whole;
  teach(whole, utf8);
  const std::size_t taught = __sanitizer_get_current_allocated_bytes();
  {
    bytes a;
    whole.feed(stream, a);
    checkkeybytes(a, input);

    keyparser pieces;
    teach(pieces, utf8);
    bytes b;
    feedinpieces(pieces, stream, {}, seed, b, [](std::size_t) {});
    FUZZ_REQUIRE(a == b, "the keys depend on how the stream is cut",
                 printable(input) + "\n  whole: " + shown(a) + "\n  cut: " + shown(b));

    whole.flush(a);
    checkkeybytes(a, input);
    FUZZ_REQUIRE(!whole.pending(), "something held after a pause", printable(input));
  }
  // Nothing of the stream is kept: the parser is no bigger than a freshly
  // taught one, give or take the held sequence's buffer.
  const std::size_t now = __sanitizer_get_current_allocated_bytes();
  FUZZ_REQUIRE(now <= taught + 256, "the parser grew with the stream",
               std::to_string(now - taught) + " bytes more, " + printable(input));
}

// ---- The script ------------------------------------------------------------

enum class piece : std::uint8_t {
  character,
  keystring,
  unknowncsi,
  mouse,
  string,
  loneesc,
  junk,
  pause,
  discard,
};

constexpr std::string_view keystrings[] = {
    "\x1b[A",
    "\x1b[B",
    "\x1bOC",
    "\x1bOD",
    "\x1b[H",
    "\x1bOF",
    "\x1b[1~",
    "\x1b[4~",
    "\x1b[7~",
    "\x1b[8$",
    "\x1b[2~",
    "\x1b[3^",
    "\x1b[5~",
    "\x1b[6@",
    "\x1b[Z",
    "\x1bOP",
    "\x1b[[B",
    "\x1b[15~",
    "\x1b[21;5~",
    "\x1b[23~",
    "\x1b[24;2~",
    "\x1b[34~",
    "\x1b[1;5D",
    "\x1b[1;3C",
    "\x1bO5D",
    "\x1b[a",
    "\x1bOd",
    "\x1b[1;9P",
    "\x1b"
    "A",
};
// The Esc forms, then (with UTF-8 on) the C1 forms in UTF-8.
constexpr std::string_view stringopeners[] = {"\x1b]",    "\x1bP",    "\x1b_",    "\x1b^",
                                              "\x1bX",    "\xc2\x9d", "\xc2\x90", "\xc2\x9f",
                                              "\xc2\x9e", "\xc2\x98"};
constexpr std::string_view terminators[] = {"\x07", "\x1b\\", "\x18", "\x1a", "\xc2\x9c"};

struct script {
  std::string stream;
  struct op {
    piece kind;
    std::size_t from, to;  // its bytes in the stream
  };
  std::vector<op> ops;
};

script makescript(FuzzedDataProvider& in, bool utf8) {
  script s;
  while (in.remaining_bytes() > 0 && s.ops.size() < 200) {
    const auto kind = static_cast<piece>(in.ConsumeIntegralInRange<int>(0, 8));
    std::string text;
    switch (kind) {
      case piece::character:
        // Not M: after a lone Esc, [ and M would open an X10 mouse report,
        // whose three raw bytes may be anything.
        text = static_cast<char>(in.ConsumeIntegralInRange<int>(0x20, 0x7E));
        if (text == "M") text = "m";
        break;
      case piece::keystring:
        text = keystrings[in.ConsumeIntegralInRange<std::size_t>(0, std::size(keystrings) - 1)];
        break;
      case piece::unknowncsi: {
        text = "\x1b[";
        const int n = in.ConsumeIntegralInRange<int>(0, 40);
        for (int i = 0; i < n; ++i) text += "0123456789;"[in.ConsumeIntegralInRange<int>(0, 10)];
        char final = static_cast<char>(in.ConsumeIntegralInRange<int>(0x40, 0x7E));
        if (final == 'M' || final == '[') final = 'z';
        text += final;
        break;
      }
      case piece::mouse:
        text = "\x1b[<" + std::to_string(in.ConsumeIntegralInRange<int>(0, 255)) + ";" +
               std::to_string(in.ConsumeIntegralInRange<int>(1, 300)) + ";" +
               std::to_string(in.ConsumeIntegralInRange<int>(1, 300)) +
               (in.ConsumeBool() ? "M" : "m");
        break;
      case piece::string: {
        text = stringopeners[in.ConsumeIntegralInRange<std::size_t>(0, utf8 ? 9 : 4)];
        // Past the 4,096 bytes a body was once cut at.
        std::string body = in.ConsumeRandomLengthString(6000);
        if (in.ConsumeBool()) body += std::string(4100, 'x');
        for (char& c : body)
          if (c == '\x07' || c == '\x18' || c == '\x1a' || c == '\x1b' || (utf8 && c == '\xc2'))
            c = 'z';
        text += body;
        text += terminators[in.ConsumeIntegralInRange<std::size_t>(0, utf8 ? 4 : 3)];
        break;
      }
      case piece::loneesc:
        text = "\x1b";
        break;
      case piece::junk:
        text = in.ConsumeRandomLengthString(16);
        for (char& c : text)
          if (c == '\x1b' || c == 'M') c = '.';
        break;
      case piece::pause:
      case piece::discard:
        break;
    }
    s.ops.push_back({kind, s.stream.size(), s.stream.size() + text.size()});
    s.stream += text;
  }
  return s;
}

void scripted(const std::uint8_t* data, std::size_t size, std::uint64_t seed) {
  FuzzedDataProvider in(data, size);
  const bool utf8 = in.ConsumeBool();
  const script s = makescript(in, utf8);
  const std::string_view stream = s.stream;

  keyparser whole;
  teach(whole, utf8);
  int clicks = 0;
  whole.setmousehook([&](const mousereport&) { ++clicks; });
  bytes a;
  for (const script::op& o : s.ops) {
    const std::string_view text = stream.substr(o.from, o.to - o.from);
    if (o.kind == piece::pause) {
      whole.flush(a);
      FUZZ_REQUIRE(!whole.pending(), "something held after a pause", printable(stream));
      continue;
    }
    if (o.kind == piece::discard) {
      whole.discard();
      continue;
    }
    if (text.empty()) continue;
    // The first byte may finish what came before (a lone Esc, Esc Esc).
    const bool held = whole.pending();
    whole.feed(static_cast<std::uint8_t>(text[0]), a);
    const std::size_t start = a.size();
    const int clicksbefore = clicks;
    whole.feed(text.substr(1), a);
    const std::size_t grown = a.size() - start;
    switch (o.kind) {
      case piece::string:
      case piece::mouse:
        // An Esc held before a terminal string is the Esc key, typed as the
        // string begins.
        FUZZ_REQUIRE(
            grown == 0 || (o.kind == piece::string && held && grown == 1 && a[start] == 27),
            "a byte of a terminal string or mouse report was typed",
            printable(text) + "\n  in " + printable(stream));
        FUZZ_REQUIRE(!whole.pending(), "a terminal string held after its end", printable(text));
        if (o.kind == piece::string)
          FUZZ_REQUIRE(clicks == clicksbefore, "a terminal string was a click", printable(text));
        break;
      case piece::keystring:
      case piece::unknowncsi:
        FUZZ_REQUIRE(grown == 0 || (grown == 2 && a[start] == 0),
                     "an escape sequence typed something besides one extended key",
                     printable(text) + " gave " +
                         shown(bytes(a.begin() + static_cast<long>(start), a.end())));
        break;
      default:
        break;
    }
  }
  checkkeybytes(a, stream);

  // The same script cut anywhere, the pauses and discards where they were.
  std::vector<std::size_t> cuts;
  for (const script::op& o : s.ops)
    if (o.kind == piece::pause || o.kind == piece::discard) cuts.push_back(o.from);
  keyparser pieces;
  teach(pieces, utf8);
  bytes b;
  std::size_t nextop = 0;
  feedinpieces(pieces, stream, cuts, seed, b, [&](std::size_t) {
    while (s.ops[nextop].kind != piece::pause && s.ops[nextop].kind != piece::discard) ++nextop;
    if (s.ops[nextop].kind == piece::pause)
      pieces.flush(b);
    else
      pieces.discard();
    ++nextop;
  });
  FUZZ_REQUIRE(a == b, "the keys depend on how the script is cut",
               printable(stream) + "\n  whole: " + shown(a) + "\n  cut: " + shown(b));
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint64_t seed = std::hash<std::string_view>{}(input);
  quintaro::rawstream(input, seed);
  quintaro::scripted(data, size, seed);
  return 0;
}
