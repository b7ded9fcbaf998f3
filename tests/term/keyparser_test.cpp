/*
 * Feeds terminal input to keyparser and compares the bytes it puts out: one byte for a plain key,
 * a 0 and a code for an extended one. One table of keys serves three tests, which send its entries
 * whole, byte by byte, and joined into a stream cut at random. Other tests cover what must not
 * become a key, such as unknown sequences, terminal replies, broken UTF-8 and mouse reports. The
 * parser holds an unfinished sequence until more bytes come; flush stands for the pause that ends
 * it, while discard drops it together with its tail.
 */
#include "term/keyparser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quintaro {
namespace {

using bytes = std::vector<std::uint8_t>;

// An extended key takes two output bytes, the 0 telling the reader that a code follows: Up is 0,
// 72.
bytes ext(int code) {
  return {0, static_cast<std::uint8_t>(code)};
}
bytes plain(int code) {
  return {static_cast<std::uint8_t>(code)};
}

bytes tovector(const std::deque<std::uint8_t>& d) {
  return {d.begin(), d.end()};
}

std::string show(std::string_view s) {
  std::string r;
  for (char c : s) {
    // Where char is signed, a byte from 128 up would otherwise be printed as a negative number.
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B)
      r += "ESC ";
    else if (b < 0x20 || b >= 0x7F)
      r += "\\x" + std::to_string(b) + " ";
    else
      r += std::string(1, c) + " ";
  }
  return r;
}

// Feeds everything at once; no flush, so what is held back is not output.
bytes decode(std::string_view in, bool utf8 = true) {
  // A new parser for each call, so nothing held back from one input can reach the next.
  keyparser p;
  p.setutf8(utf8);
  std::deque<std::uint8_t> out;
  p.feed(in, out);
  return tovector(out);
}

// One key as a terminal sends it, with the complete output expected for it.
struct keycase {
  std::string name;  // terminal and key
  std::string in;
  bytes want;
};

// The F-key strings of each terminal, F1 to F10.
const char* const xtermf[10] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
// The console's F1 to F5 carry a second bracket, so the parser must not take that bracket for the
// final byte of the sequence.
const char* const linuxf[10] = {"\x1b[[A",  "\x1b[[B",  "\x1b[[C",  "\x1b[[D",  "\x1b[[E",
                                "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
// Here F1 to F4 are numbers too, 11 to 14. From F6 on the three tables agree, and number 16 is
// skipped.
const char* const rxvtf[10] = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~",
                               "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
// Shift-F1 to Shift-F10 on the Linux console and rxvt (their F11 to F20).
const char* const shiftedf[10] = {"\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~",
                                  "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~"};

// xterm's modifier form of F<i+1>: parameter 2 Shift, 3 Alt, 5 Ctrl.
std::string xtermmodf(int i, int mod) {
  // The first four stay empty because F1 to F4 take the letter form: (0, 5) gives Esc [1;5P, while
  // (5, 2) gives Esc [17;2~.
  static const char* const num[10] = {"", "", "", "", "15", "17", "18", "19", "20", "21"};
  if (i < 4) return std::string("\x1b[1;") + std::to_string(mod) + "PQRS"[i];
  return std::string("\x1b[") + num[i] + ";" + std::to_string(mod) + "~";
}

// Builds the table that three tests share. An entry must be a complete sequence that needs no
// flush, because one test joins them all into a single stream, where an unfinished entry would
// swallow the start of the next.
std::vector<keycase> keycases() {
  std::vector<keycase> v;
  auto add = [&](std::string name, std::string in, bytes want) {
    v.push_back({std::move(name), std::move(in), std::move(want)});
  };
  // The index counts from 0, so 0 is named F1.
  auto fn = [](int i) { return "F" + std::to_string(i + 1); };

  // Keys every terminal sends as bytes.
  for (const char* t : {"xterm", "screen", "linux", "rxvt"}) {
    std::string p = std::string(t) + " ";
    add(p + "letter", "a", plain('a'));
    add(p + "digit", "7", plain('7'));
    add(p + "Enter", "\r", plain(13));
    // DEL comes out as 8, the same as Ctrl-H below, so a reader has only one Backspace to know.
    add(p + "Backspace", "\x7f", plain(8));
    add(p + "Tab", "\t", plain(9));
    add(p + "Shift-Tab", "\x1b[Z", ext(15));
    add(p + "Ins", "\x1b[2~", ext(82));
    add(p + "Del", "\x1b[3~", ext(83));
    add(p + "PgUp", "\x1b[5~", ext(73));
    add(p + "PgDn", "\x1b[6~", ext(81));
    add(p + "Up", "\x1b[A", ext(72));
    add(p + "Down", "\x1b[B", ext(80));
    add(p + "Right", "\x1b[C", ext(77));
    add(p + "Left", "\x1b[D", ext(75));
    add(p + "Up, application mode", "\x1bOA", ext(72));
    add(p + "Down, application mode", "\x1bOB", ext(80));
    add(p + "Right, application mode", "\x1bOC", ext(77));
    add(p + "Left, application mode", "\x1bOD", ext(75));
  }
  add("any Ctrl-J, a character of its own", "\n", plain(10));
  add("any Ctrl-H", "\x08", plain(8));
  add("any Ctrl-A", "\x01", plain(1));
  add("any Ctrl-Q", "\x11", plain(17));
  add("any Ctrl-S", "\x13", plain(19));
  add("any Ctrl-P", "\x10", plain(16));
  add("any Ctrl-Z", "\x1a", plain(26));
  add("any Ctrl-backslash", "\x1c", plain(28));
  // Built by count, since a literal would end at the zero. A bare 0 in the output would announce
  // an extended key, so this one becomes the pair 0, 3.
  add("any Ctrl-@", std::string(1, '\0'), ext(3));

  // xterm, both cursor key modes and the modifier forms.
  add("xterm Home", "\x1b[H", ext(71));
  add("xterm End", "\x1b[F", ext(79));
  add("xterm Home, application mode", "\x1bOH", ext(71));
  add("xterm End, application mode", "\x1bOF", ext(79));
  for (int i = 0; i < 10; ++i) {
    // The codes run in blocks of ten: 59 to 68 unmodified, 84 to 93 with Shift, 94 to 103 with
    // Ctrl and 104 to 113 with Alt. F3, at index 2, is thus 61, 86, 96 and 106.
    add("xterm " + fn(i), xtermf[i], ext(59 + i));
    add("xterm Shift-" + fn(i), xtermmodf(i, 2), ext(84 + i));
    add("xterm Ctrl-" + fn(i), xtermmodf(i, 5), ext(94 + i));
    add("xterm Alt-" + fn(i), xtermmodf(i, 3), ext(104 + i));
  }
  // The parameter is 1 plus a bit mask of Shift 1, Alt 2, Ctrl 4 and Meta 8. Here 6 is 1 + 1 + 4,
  // Shift and Ctrl, and the code is that of Ctrl-F1 alone.
  add("xterm Ctrl-Shift-F1 (Ctrl wins)", "\x1b[1;6P", ext(94));
  add("xterm Meta-F1 (as Alt)", "\x1b[1;9P", ext(104));
  add("xterm Ctrl-Left", "\x1b[1;5D", ext(115));
  add("xterm Ctrl-Right", "\x1b[1;5C", ext(116));
  add("xterm Ctrl-Home", "\x1b[1;5H", ext(119));
  add("xterm Ctrl-End", "\x1b[1;5F", ext(117));
  add("xterm Ctrl-PgUp", "\x1b[5;5~", ext(132));
  add("xterm Ctrl-PgDn", "\x1b[6;5~", ext(118));
  // Shift gives the arrows no code of their own: this is 72, as for plain Up.
  add("xterm Shift-Up", "\x1b[1;2A", ext(72));
  add("xterm Shift-Del", "\x1b[3;2~", ext(83));
  add("xterm Ctrl-Up", "\x1b[1;5A", ext(141));
  add("xterm Alt-Left", "\x1b[1;3D", ext(155));
  // The same number without a modifier is Shift-F1, code 84, in the console and rxvt rows, so the
  // parameter alone decides between the two.
  add("xterm F11", "\x1b[23;2~", ext(135));  // with a modifier 23 is xterm's F11
  add("xterm Ctrl-Left, old SS3 form", "\x1bO5D", ext(115));
  add("xterm Shift-F1, old SS3 form", "\x1bO2P", ext(84));
  // These letters are the key's own character plus 64: q is 113, and 113 - 64 = 49 is '1'; in the
  // same way k gives '+' and M gives 13.
  add("xterm keypad 1, application mode", "\x1bOq", plain('1'));
  add("xterm keypad 0, application mode", "\x1bOp", plain('0'));
  add("xterm keypad +, application mode", "\x1bOk", plain('+'));
  add("xterm keypad Enter, application mode", "\x1bOM", plain(13));

  // screen and tmux: vt220-style Home and End, xterm modifier forms from
  // tmux, and Alt as an Esc in front (screen, tmux without xterm-keys).
  add("screen Home", "\x1b[1~", ext(71));
  add("screen End", "\x1b[4~", ext(79));
  for (int i = 0; i < 10; ++i) {
    add("screen " + fn(i), xtermf[i], ext(59 + i));
    add("tmux Shift-" + fn(i), xtermmodf(i, 2), ext(84 + i));
    add("tmux Ctrl-" + fn(i), xtermmodf(i, 5), ext(94 + i));
    add("tmux Alt-" + fn(i), xtermmodf(i, 3), ext(104 + i));
    // An Esc in front has to yield the same code as modifier 3 in the row above: Esc Esc O P is
    // 104, like Esc [1;3P.
    add("screen Alt-" + fn(i), std::string("\x1b") + xtermf[i], ext(104 + i));
  }
  add("tmux Ctrl-Left", "\x1b[1;5D", ext(115));
  add("tmux Ctrl-Right", "\x1b[1;5C", ext(116));
  add("tmux Ctrl-Home", "\x1b[1;5H", ext(119));
  add("tmux Ctrl-End", "\x1b[1;5F", ext(117));
  add("tmux Ctrl-PgUp", "\x1b[5;5~", ext(132));
  add("tmux Ctrl-PgDn", "\x1b[6;5~", ext(118));
  add("screen Alt-Left", "\x1b\x1b[D", ext(155));

  // The Linux console. Its default keymap sends no Ctrl- or Alt- forms of
  // these keys (Alt-F1 switches consoles), so there are none to decode.
  add("linux Home", "\x1b[1~", ext(71));
  add("linux End", "\x1b[4~", ext(79));
  for (int i = 0; i < 10; ++i) {
    add("linux " + fn(i), linuxf[i], ext(59 + i));
    // No modifier is sent here; the number itself means the shifted key, so Esc [23~ is 84.
    add("linux Shift-" + fn(i), shiftedf[i], ext(84 + i));
  }

  // rxvt: its own Shift and Ctrl forms, Alt as an Esc in front.
  add("rxvt Home", "\x1b[7~", ext(71));
  add("rxvt End", "\x1b[8~", ext(79));
  // rxvt marks the modifier in the last byte: $ for Shift and ^ for Ctrl in place of the tilde.
  add("rxvt Shift-Home", "\x1b[7$", ext(71));
  add("rxvt Shift-Up", "\x1b[a", ext(72));
  add("rxvt Shift-Down", "\x1b[b", ext(80));
  add("rxvt Shift-Right", "\x1b[c", ext(77));
  add("rxvt Shift-Left", "\x1b[d", ext(75));
  // Lower-case arrow letters mean Ctrl after Esc O but Shift after Esc [, so d is 115 here and 75
  // one row up.
  add("rxvt Ctrl-Left", "\x1bOd", ext(115));
  add("rxvt Ctrl-Right", "\x1bOc", ext(116));
  add("rxvt Ctrl-Up", "\x1bOa", ext(141));
  add("rxvt Ctrl-Home", "\x1b[7^", ext(119));
  add("rxvt Ctrl-End", "\x1b[8^", ext(117));
  add("rxvt Ctrl-PgUp", "\x1b[5^", ext(132));
  add("rxvt Ctrl-PgDn", "\x1b[6^", ext(118));
  add("rxvt Ctrl-Del", "\x1b[3^", ext(147));
  add("rxvt Alt-Left", "\x1b\x1b[D", ext(155));
  for (int i = 0; i < 10; ++i) {
    std::string f = rxvtf[i];
    add("rxvt " + fn(i), f, ext(59 + i));
    add("rxvt Shift-" + fn(i), shiftedf[i], ext(84 + i));
    // Swaps the closing tilde for ^: F1's Esc [11~ becomes Esc [11^, code 94.
    add("rxvt Ctrl-" + fn(i), f.substr(0, f.size() - 1) + "^", ext(94 + i));
    add("rxvt Alt-" + fn(i), "\x1b" + f, ext(104 + i));
  }
  // 23 is the number of Shift-F1 and ^ adds Ctrl; the result is the code of Ctrl-F1, not 84.
  add("rxvt Ctrl-Shift-F1 (Ctrl wins)", "\x1b[23^", ext(94));
  return v;
}

TEST(KeyParser, EveryKeyOfEveryTerminal) {
  for (const auto& c : keycases()) {
    keyparser p;
    std::deque<std::uint8_t> out;
    p.feed(c.in, out);
    EXPECT_EQ(tovector(out), c.want) << c.name << ": " << show(c.in);
    // A finished key that stayed pending would reach the reader only after the next byte or a
    // flush.
    EXPECT_FALSE(p.pending()) << c.name << ": a complete key is held back";
  }
}

TEST(KeyParser, EveryKeyByteByByte) {
  for (const auto& c : keycases()) {
    keyparser p;
    std::deque<std::uint8_t> out;
    for (std::size_t i = 0; i < c.in.size(); ++i) {
      p.feed(static_cast<std::uint8_t>(c.in[i]), out);
      // Before the last byte the parser must be silent yet pending: output would mean that it
      // decided too early, and nothing pending that it forgot the beginning.
      if (i + 1 < c.in.size()) {
        EXPECT_TRUE(out.empty()) << c.name << ": output before byte " << i + 1;
        EXPECT_TRUE(p.pending()) << c.name << ": nothing held after byte " << i;
      }
    }
    EXPECT_EQ(tovector(out), c.want) << c.name;
  }
}

TEST(KeyParser, AllKeysInOneStreamInRandomPieces) {
  std::string stream;
  bytes want;
  for (const auto& c : keycases()) {
    stream += c.in;
    want.insert(want.end(), c.want.begin(), c.want.end());
  }
  // A fixed seed, so that a failing round can be run again with the same cuts.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    keyparser p;
    std::deque<std::uint8_t> out;
    for (std::size_t at = 0; at < stream.size();) {
      std::size_t n = std::uniform_int_distribution<std::size_t>(1, 9)(rng);
      // The last piece may ask for more than is left; substr shortens it, and the loop then ends
      // with the position past the end.
      p.feed(std::string_view(stream).substr(at, n), out);
      at += n;
    }
    ASSERT_EQ(tovector(out), want) << "round " << round;
  }
}

TEST(KeyParser, UnknownSequencesAreDroppedWhole) {
  // A hundred digits before the final A: the sequence must still be swallowed up to that A, with
  // no digit leaking out as a key.
  const std::string longcsi = "\x1b[" + std::string(100, '1') + "A";
  const struct {
    const char* name;
    std::string in;
  } cases[] = {
      {"unknown tilde number", "\x1b[99~"},
      {"unknown final", "\x1b[1;5X"},
      {"modifier out of range", "\x1b[1;99A"},
      {"letter with a count", "\x1b[5D"},
      {"device attributes reply", "\x1b[?1;2c"},
      {"secondary attributes reply", "\x1b[>0;276;0c"},
      {"cursor position reply", "\x1b[12;40R"},
      {"mode report reply", "\x1b[1;2$y"},
      {"focus in", "\x1b[I"},
      {"focus out", "\x1b[O"},
      {"keypad 5", "\x1b[E"},
      {"keypad 5, application mode", "\x1bOE"},
      {"linux keypad 5", "\x1b[G"},
      {"linux unknown", "\x1b[[Z"},
      {"modifyOtherKeys", "\x1b[27;5;9~"},
      {"CSI u", "\x1b[97;5u"},
      {"SS3 with parameters, unknown", "\x1bO5z"},
      {"paste start", "\x1b[200~"},
      {"paste end", "\x1b[201~"},
      {"Alt-a",
       "\x1b"
       "a"},
      {"Alt-[ taken for CSI", "\x1b[x"},
      {"Alt-Backspace", "\x1b\x7f"},
      {"Alt-Enter", "\x1b\r"},
      {"Alt-Alt-a",
       "\x1b\x1b"
       "a"},
      {"Alt with a keypad digit", "\x1b\x1bOq"},
      {"Alt-e-acute", "\x1b\xc3\xa9"},
      {"overlong sequence", longcsi},
  };
  for (const auto& c : cases) {
    // The letters on both sides show that the sequence neither leaks bytes nor eats its
    // neighbours.
    EXPECT_EQ(decode("j" + c.in + "k"), (bytes{'j', 'k'})) << c.name << ": " << show(c.in);
    keyparser p;
    std::deque<std::uint8_t> out;
    // Fed without the k, which could itself have ended a sequence that was still open.
    p.feed(c.in, out);
    EXPECT_FALSE(p.pending()) << c.name;
  }
}

TEST(KeyParser, BracketedPasteKeepsItsText) {
  // Only the two markers vanish; the text between them comes out as if it had been typed.
  EXPECT_EQ(decode("\x1b[200~12+3\x1b[201~"), (bytes{'1', '2', '+', '3'}));
}

TEST(KeyParser, ControlInsideASequenceEndsItAndCounts) {
  // Enter cuts the sequence short: the parameters are dropped and 13 comes out, not lost with
  // them.
  EXPECT_EQ(decode("\x1b[1;5\r"), plain(13));
  // A new Esc drops the unfinished sequence and opens another, so this is plain Up, not Alt-Up.
  EXPECT_EQ(decode("\x1b[1\x1b[A"), ext(72));
  EXPECT_EQ(decode("\x1bO\x01"), plain(1));
  // The same holds for a sequence already past a sensible length: the Tab still counts.
  EXPECT_EQ(decode("\x1b[" + std::string(100, '2') + "\t"), plain(9));
}

TEST(KeyParser, LoneEscComesOutOnFlush) {
  keyparser p;
  std::deque<std::uint8_t> out;
  EXPECT_FALSE(p.pending());
  p.feed("\x1b", out);
  // Nothing yet, because this Esc may be the first byte of a key string. Only the caller, through
  // flush, can say that nothing followed in time.
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(p.pending());
  p.flush(out);
  EXPECT_EQ(tovector(out), plain(27));
  EXPECT_FALSE(p.pending());
  p.flush(out);  // nothing held: nothing more
  EXPECT_EQ(tovector(out), plain(27));
}

TEST(KeyParser, EscThenKeyAfterTheDelayGivesBoth) {
  keyparser p;
  std::deque<std::uint8_t> out;
  p.feed("\x1b", out);
  // The flush between them makes these two keys. Without it, Esc directly before a key string is
  // read as Alt.
  p.flush(out);
  p.feed("\x1b[A", out);
  EXPECT_EQ(tovector(out), (bytes{27, 0, 72}));
}

TEST(KeyParser, EscRightBeforeAKeyIsAlt) {
  // rxvt and screen send Alt-F1 as Esc and F1, so Esc directly before a key
  // string is never an Esc of its own.
  EXPECT_EQ(decode("\x1b\x1bOP"), ext(104));
  // Esc in front of Ctrl-Left gives Alt-Left, 155, not Ctrl-Left's 115: Alt wins over Ctrl.
  EXPECT_EQ(decode("\x1b\x1b[1;5D"), ext(155));
  keyparser p;
  std::deque<std::uint8_t> out;
  p.feed("\x1b\x1b", out);
  // Still open, since an Alt key could follow, as in Esc Esc [D.
  EXPECT_TRUE(p.pending());
  p.flush(out);
  EXPECT_EQ(tovector(out), plain(27)) << "Esc Esc is one Esc";
}

TEST(KeyParser, UnfinishedSequenceIsDroppedOnFlush) {
  // Among these are a mouse report short of two bytes (Esc [M!) and two bytes of a three-byte
  // UTF-8 character. Unlike a lone Esc, none of them leaves a 27 behind when flushed.
  for (std::string in :
       {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[[", "\x1b[M!", "\x1b\x1b[", "\xe2\x94"}) {
    keyparser p;
    std::deque<std::uint8_t> out;
    p.feed(in, out);
    EXPECT_TRUE(p.pending()) << show(in);
    p.flush(out);
    // A plain key afterwards shows that the flush also brought the parser back to its starting
    // state.
    p.feed("x", out);
    EXPECT_EQ(tovector(out), plain('x')) << show(in);
  }
}

// Throwing typed-ahead keys away (after a bell) must not cut a key string
// in two: its tail, arriving later, is dropped with it.
TEST(KeyParser, DiscardDropsTheRestOfWhatIsHeld) {
  // The head is held when discard is called; the tail arrives afterwards.
  const struct {
    const char* name;
    std::string head, tail;
  } cases[] = {
      {"CSI with parameters", "\x1b[1;", "5D"},
      {"CSI", "\x1b[", "C"},
      {"lone Esc", "\x1b", "[C"},
      {"SS3", "\x1bO", "P"},
      {"Alt and a key", "\x1b\x1b", "[D"},
      {"UTF-8 character", "\xe2\x94", "\x82"},
      {"mouse report", "\x1b[<0;1", "0;5M"},
      {"OSC reply", "\x1b]11;rgb:", "0000/0000/0000\x07"},
  };
  for (const auto& c : cases) {
    keyparser p;
    int clicks = 0;
    // Counts reports too, as a discarded mouse report must not end as a click.
    p.setmousehook([&](const mousereport&) { ++clicks; });
    std::deque<std::uint8_t> out;
    p.feed(c.head, out);
    // Unlike flush, discard has to remember where in the sequence it is. After a flush the tail 5D
    // of the first case would count as typed text.
    p.discard();
    p.feed(c.tail, out);
    p.feed("x", out);
    EXPECT_EQ(tovector(out), plain('x')) << c.name;
    EXPECT_EQ(clicks, 0) << c.name;
  }
  keyparser p;
  std::deque<std::uint8_t> out;
  p.feed("\x1b", out);
  p.discard();
  // The caller's delay may still run out after a discard, so a flush must not bring the Esc back.
  p.flush(out);
  EXPECT_TRUE(out.empty()) << "a discarded Esc stays discarded after its delay";
  p.discard();  // nothing held: the next key is whole
  p.feed("\x1b[A", out);
  EXPECT_EQ(tovector(out), ext(72));
}

// Terminals answer queries with strings (colour, clipboard, title, device
// identification): none of their bytes may become a key.
TEST(KeyParser, TerminalStringsAreDroppedWhole) {
  const struct {
    const char* name;
    std::string in;
  } cases[] = {
      {"OSC colour reply, BEL", "\x1b]11;rgb:ffff/ffff/dddd\x07"},
      {"OSC colour reply, ST", "\x1b]10;rgb:0000/0000/0000\x1b\\"},
      {"OSC clipboard reply", "\x1b]52;c;MTIzKzQ1Ng==\x07"},
      {"OSC title with UTF-8 and controls", "\x1b]l\xc3\xa9t\r\t\x7f\x01t\x1b\\"},
      {"OSC empty", "\x1b]\x07"},
      {"DCS terminal version", "\x1bP>|xterm(388)\x1b\\"},
      {"DCS capability reply", "\x1bP1+r6b63757531=1b4f41\x1b\\"},
      {"DCS status reply", "\x1bP1$r0;1m\x1b\\"},
      {"APC", "\x1b_Gi=1;OK\x1b\\"},
      {"PM", "\x1b^private 123\x1b\\"},
      {"SOS", "\x1bXstart 9\x1b\\"},
      {"cancelled by CAN", "\x1b]2;abc\x18"},
      {"cancelled by SUB", "\x1bPabc\x1a"},
      {"OSC 52 reply of 6,000 bytes", "\x1b]52;c;" + std::string(6000, 'Q') + "\x07"},
      {"DCS of 6,000 bytes", "\x1bP1$r" + std::string(6000, '7') + "\x1b\\"},
      {"APC of 6,000 bytes", "\x1b_G" + std::string(6000, 'A') + "\x1b\\"},
      {"C1 OSC, C1 ST",
       "\xc2\x9d"
       "52;c;" +
           std::string(5000, 'Q') + "\xc2\x9c"},
      {"C1 OSC, BEL",
       "\xc2\x9d"
       "11;rgb:ffff/ffff/dddd\x07"},
      {"C1 DCS",
       "\xc2\x90"
       ">|xterm(388)\x1b\\"},
      {"C1 APC",
       "\xc2\x9f"
       "Gi=1;OK\xc2\x9c"},
      {"C1 PM",
       "\xc2\x9e"
       "private\xc2\x9c"},
      {"C1 SOS",
       "\xc2\x98"
       "start\x1b\\"},
      {"C1 CSI, an unknown sequence",
       "\xc2\x9b"
       "99;99z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode("j" + c.in + "k"), (bytes{'j', 'k'})) << c.name << ": " << show(c.in);
    keyparser p;
    std::deque<std::uint8_t> out;
    // Byte by byte, so that output in the middle of a string would show as well, not just at its
    // end.
    for (char b : c.in) p.feed(static_cast<std::uint8_t>(b), out);
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_FALSE(p.pending()) << c.name;
  }
  // An Esc that is no ST ends the string and starts a key of its own.
  EXPECT_EQ(decode("\x1b]11;rgb:1\x1b[Ak"), (bytes{0, 72, 'k'}));
  // The first Esc ends the string and is used up by that, so the second starts plain Left, 75, not
  // Alt-Left, 155.
  EXPECT_EQ(decode("\x1bPabc\x1b\x1b[Dk"), (bytes{0, 75, 'k'}));
}

TEST(KeyParser, TerminalStringsEndOnlyAtTheirEndOrAPause) {
  // Alt-] is the same two bytes as an OSC: the pause after it ends it, as a
  // pause ends every unfinished sequence.
  for (std::string in : {"\x1b]", "\x1b]11;rgb:ff", "\x1bP>|"}) {
    keyparser p;
    std::deque<std::uint8_t> out;
    p.feed(in, out);
    EXPECT_TRUE(p.pending()) << show(in);
    p.flush(out);
    EXPECT_FALSE(p.pending()) << show(in);
    // Had the flush left the string open, this digit would be swallowed as part of it.
    p.feed("7", out);
    EXPECT_EQ(tovector(out), plain('7')) << show(in);
  }
  // An ST cut after its Esc by a pause: the Esc is no Esc key.
  keyparser st;
  std::deque<std::uint8_t> none;
  st.feed("\x1b]2;t\x1b", none);
  // The held Esc could have been the first half of the string's end, Esc and a backslash. It
  // belongs to the string, so no 27 comes out.
  st.flush(none);
  EXPECT_TRUE(none.empty());
  // However long a string is, it is no key: what follows its end is.
  EXPECT_EQ(decode("\x1b]" + std::string(100000, 'x') + "\x07yz"), (bytes{'y', 'z'}));
  // A C1 CSI is the key its Esc form is.
  EXPECT_EQ(decode("\xc2\x9b"
                   "A"),
            (bytes{0, 72}));
  // Without UTF-8 the bytes from 128 up are characters of their own.
  keyparser eightbit;
  eightbit.setutf8(false);
  std::deque<std::uint8_t> out;
  eightbit.feed("\x9d", out);
  EXPECT_EQ(tovector(out), plain(0x9d));
}

TEST(KeyParser, Utf8BecomesCodePage437) {
  // An empty result means that the character is dropped. That includes glyphs whose code page 437
  // byte is 13, 26, 27 or 127, which a reader would take for a control key.
  const struct {
    const char* name;
    std::string in;
    bytes want;
  } cases[] = {
      {"e acute", "\xc3\xa9", {130}},
      {"box vertical", "\xe2\x94\x82", {179}},
      {"u diaeresis", "\xc3\xbc", {129}},
      {"pi", "\xcf\x80", {227}},
      {"no-break space", "\xc2\xa0", {255}},
      {"Greek beta for sharp s", "\xce\xb2", {225}},
      {"two in a row", "\xc3\xa9\xc3\xa9", {130, 130}},
      {"emoji", "\xf0\x9f\x98\x80", {}},
      {"euro sign", "\xe2\x82\xac", {}},
      {"C1 control that opens nothing (NEL)", "\xc2\x85", {}},
      {"left arrow glyph, byte 27", "\xe2\x86\x90", {}},
      {"right arrow glyph, byte 26", "\xe2\x86\x92", {}},
      {"note glyph, byte 13", "\xe2\x99\xaa", {}},
      {"house glyph, byte 127", "\xe2\x8c\x82", {}},
      {"lone continuation", "\x80", {}},
      {"truncated, then ASCII",
       "\xc3"
       "a",
       {'a'}},
      {"truncated, then Esc sequence", "\xe2\x94\x1b[A", {0, 72}},
      {"truncated, then another char", "\xe2\xc3\xa9", {130}},
      {"overlong slash", "\xc0\xaf", {}},
      {"overlong three bytes", "\xe0\x80\xaf", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"above U+10FFFF", "\xf4\x90\x80\x80", {}},
      {"invalid lead F5", "\xf5\x80\x80\x80", {}},
      {"invalid byte FF", "\xff", {}},
  };
  for (const auto& c : cases) {
    // The brackets catch a decoder that eats a neighbour or leaves something behind when it drops
    // a bad sequence.
    bytes want{'<'};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back('>');
    EXPECT_EQ(decode("<" + c.in + ">"), want) << c.name;
  }
}

TEST(KeyParser, Utf8SplitAcrossReads) {
  keyparser p;
  std::deque<std::uint8_t> out;
  p.feed("\xe2", out);
  // Two of three bytes give no output yet; the last one completes E2 94 82, which is 179.
  p.feed("\x94", out);
  EXPECT_TRUE(out.empty());
  p.feed("\x82", out);
  EXPECT_EQ(tovector(out), plain(179));
}

TEST(KeyParser, WithoutUtf8HighBytesAreThemselves) {
  // The closing pair C3 A9 would be 130 in UTF-8 mode; here it stays two characters.
  EXPECT_EQ(decode("\xe9\x82\xff\xc3\xa9", false), (bytes{0xe9, 0x82, 0xff, 0xc3, 0xa9}));
  EXPECT_EQ(decode("\x1b\xe9x", false), plain('x'));  // Alt with a high byte
  EXPECT_EQ(decode("\x1b[A", false), ext(72));
}

TEST(KeyParser, TaughtSequences) {
  keyparser p;
  EXPECT_TRUE(
      p.addsequence("\x1b"
                    "A",
                    pckey::ext(72)));  // VT52 Up
  // The built-in meaning is Shift-F1, 84. The line below teaches the same string again, and the
  // output must show 133.
  EXPECT_TRUE(p.addsequence("\x1b[23~", pckey::ext(134)));
  EXPECT_TRUE(p.addsequence("\x1b[23~", pckey::ext(133)));  // taught last, wins over the built-in
  EXPECT_TRUE(p.addsequence("\x1b[2$", pckey::ext(pcext::ins)));  // rxvt form ends at $
  std::deque<std::uint8_t> out;
  p.feed(
      "\x1b"
      "A\x1b[23~\x1b\x1b"
      "A\x1b[2$",
      out);
  // In order: the taught Up is 72, the string taught twice is 133, Esc before the taught Up is
  // Alt-Up, 152, and the $ form is 82. Alt thus works with taught strings too.
  EXPECT_EQ(tovector(out), (bytes{0, 72, 0, 133, 0, 152, 0, 82}));
}

TEST(KeyParser, TaughtSequencesMustBeWholeEscapeSequences) {
  keyparser p;
  // Refused are strings that are empty, unfinished, have bytes after their end, start with the Alt
  // prefix or contain a control. Esc [M is refused as well: it opens a mouse report.
  for (std::string bad : {"", "A", "\x1b", "\x1b[", "\x1b[1;5", "\x1b[Ax", "\x1bOPQ", "\x1b\x1b[A",
                          "\x1b\xc3\xa9", "\x1b[1\r~", "\x1b[M"})
    EXPECT_FALSE(p.addsequence(bad, pckey::ext(72))) << show(bad);
  // A plain 0 cannot be taught, since in the output it would announce an extended key.
  EXPECT_FALSE(p.addsequence("\x1b[A", pckey::byte(0)));
  // What real terminfo entries hold.
  for (std::string good :
       {"\x1bOA", "\x1b[1~", "\x1b[[A", "\x1b[11~", "\x1b[1;5D", "\x1b[Z", "\x1b[7$"})
    EXPECT_TRUE(p.addsequence(good, pckey::ext(72))) << show(good);
}

TEST(KeyParser, TerminfoKeysAreDistinctExtendedKeys) {
  std::set<std::string> names;
  std::set<int> codes;
  for (const auto& k : terminfokeys()) {
    // insert reports false for a duplicate, so a repeated name here, or a repeated code below,
    // fails.
    EXPECT_TRUE(names.insert(k.capname).second) << k.capname;
    EXPECT_TRUE(k.key.extended) << k.capname;
    EXPECT_TRUE(codes.insert(k.key.code).second) << k.capname;
  }
  // An empty list would pass the loop unnoticed; these three names rule that out.
  EXPECT_TRUE(names.count("kcuu1") && names.count("kf10") && names.count("kLFT5"));
}

TEST(KeyParser, MouseReportsGoToTheHookOnly) {
  keyparser p;
  std::vector<mousereport> seen;
  p.setmousehook([&](const mousereport& m) { seen.push_back(m); });
  std::deque<std::uint8_t> out;
  // These reports count from 1 and give the column first, the hook counts from 0: 10;5 becomes
  // column 9, row 4. A final m instead of M marks the release, and 64 arrives unchanged in the
  // buttons.
  p.feed("a\x1b[<0;10;5Mb\x1b[<0;10;5m\x1b[<64;1;1M", out);
  // Three raw bytes follow M: buttons plus 32, then column and row plus 33. So #+% is 35 - 32 = 3,
  // a release, at column 43 - 33 = 10 and row 37 - 33 = 4. Byte E9 is 233 - 33 = 200; it must not
  // be taken for the start of a UTF-8 character.
  p.feed("\x1b[M !!\x1b[M#+%\x1b[M \xe9!c", out);  // X10, a column past 127 is a raw byte
  EXPECT_EQ(tovector(out), (bytes{'a', 'b', 'c'}));
  ASSERT_EQ(seen.size(), 6u);
  // Takes the row before the column, the reverse of their order in a report.
  auto is = [](const mousereport& m, int buttons, int row, int col, bool release) {
    return m.buttons == buttons && m.row == row && m.col == col && m.release == release;
  };
  EXPECT_TRUE(is(seen[0], 0, 4, 9, false));
  EXPECT_TRUE(is(seen[1], 0, 4, 9, true));
  EXPECT_TRUE(is(seen[2], 64, 0, 0, false));
  EXPECT_TRUE(is(seen[3], 0, 0, 0, false));
  EXPECT_TRUE(is(seen[4], 3, 4, 10, true));
  EXPECT_TRUE(is(seen[5], 0, 0, 200, false));
}

// A DCS reply's body reaches the hook, however it is cut, when it is short;
// a long one and every other kind of string only ends, unseen.
TEST(KeyParser, ShortDcsRepliesGoToTheReplyHook) {
  keyparser p;
  std::vector<std::string> seen;
  p.setreplyhook([&](std::string_view body) { seen.emplace_back(body); });
  std::deque<std::uint8_t> out;
  // Two short DCS replies, one ended by ST and one by BEL, then an OSC reply, then a DCS one byte
  // over the limit. Only the first two may reach the hook.
  const std::string stream = "a\x1bP1$r4 q\x1b\\b\x1bP0$r\x07\x1b]11;rgb:0/0/0\x07\x1bP" +
                             std::string(keyparser::maxreply + 1, 'x') + "\x1b\\c";
  // Both ends count as cuts, so the stream also arrives whole. The same parser serves every round
  // and must finish each one with nothing left over.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    seen.clear();
    out.clear();
    p.feed(stream.substr(0, cut), out);
    p.feed(stream.substr(cut), out);
    EXPECT_EQ(tovector(out), (bytes{'a', 'b', 'c'})) << cut;
    EXPECT_EQ(seen, (std::vector<std::string>{"1$r4 q", "0$r"})) << cut;
  }
}

TEST(KeyParser, CursorStyleReplies) {
  struct row {
    const char* body;
    std::optional<int> style;
  };
  // Accepted is 1$r, a single digit from 0 to 6, then a space and q; 7, the two-digit 14 and the
  // reply starting with 0 give no style.
  for (const row& r : {row{"1$r4 q", 4}, row{"1$r0 q", 0}, row{"1$r6 q", 6}, row{"1$r7 q", {}},
                       row{"0$r", {}}, row{"1$r4", {}}, row{"1$r m", {}}, row{"1$r14 q", {}}})
    EXPECT_EQ(cursorstylereply(r.body), r.style) << r.body;
}

TEST(KeyParser, MouseReportsWithoutHookAreDropped) {
  // The three bytes after Esc [M must be consumed even with no hook set, or they would come out as
  // typed characters.
  EXPECT_EQ(decode("\x1b[<2;3;4Mx\x1b[M !!y"), (bytes{'x', 'y'}));
}

TEST(KeyParser, PrintableAsciiPassesUnchanged) {
  std::string all;
  bytes want;
  // Stops at 0x7E: 127 does not pass unchanged but becomes Backspace, 8.
  for (int c = 0x20; c < 0x7F; ++c) {
    all += static_cast<char>(c);
    want.push_back(static_cast<std::uint8_t>(c));
  }
  EXPECT_EQ(decode(all), want);
}

// Random byte streams, rich in the bytes escape sequences are made of: no
// crash, no output that a reader could misparse, and the same keys however
// the stream is cut into reads.
TEST(KeyParser, RandomStreamsAreSafe) {
  // Repeated characters are drawn more often, which makes whole sequences likely enough to occur.
  const std::string alphabet =
      "\x1b\x1b\x1b[[[OOO;;;0123456789~^$@ABCDHFPQRSZMm<ad\r\x7f\x08\x01\x10";
  std::mt19937 rng(12345);
  int reports = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string stream;
    const int len = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int i = 0; i < len; ++i) {
      // About one byte in four is drawn from all 256 values, which brings in broken UTF-8 and
      // controls.
      if (rng() % 4 == 0)
        stream += static_cast<char>(rng() % 256);
      else
        stream += alphabet[rng() % alphabet.size()];
    }
    // Even rounds run in UTF-8 mode, odd ones with bytes as characters.
    const bool utf8 = round % 2 == 0;
    keyparser whole, pieces;
    whole.setutf8(utf8);
    pieces.setutf8(utf8);
    int wholecalls = 0, hookcalls = 0;
    whole.setmousehook([&](const mousereport&) { ++wholecalls; });
    pieces.setmousehook([&](const mousereport&) { ++hookcalls; });
    std::deque<std::uint8_t> a, b;
    whole.feed(stream, a);
    for (std::size_t at = 0; at < stream.size();) {
      std::size_t n = std::uniform_int_distribution<std::size_t>(1, 5)(rng);
      pieces.feed(std::string_view(stream).substr(at, n), b);
      at += n;
    }
    // Compared before the flush, so both parsers must also have held back the same output so far.
    ASSERT_EQ(a, b) << show(stream);
    EXPECT_EQ(hookcalls, wholecalls) << "mouse reports: " << show(stream);
    reports += wholecalls;
    // Lets a lone Esc at the end come out, so that the check below sees the complete output.
    whole.flush(a);
    EXPECT_FALSE(whole.pending());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_NE(a[i], 127) << show(stream);
      // Reads the output as a consumer would: a 0 must be followed by a nonzero code, which is
      // then stepped over and not taken for a key.
      if (a[i] == 0) {
        ASSERT_LT(i + 1, a.size()) << "a 0 without its extended code: " << show(stream);
        ASSERT_NE(a[i + 1], 0) << show(stream);
        ++i;
      }
    }
  }
  EXPECT_GT(reports, 0) << "no stream held a mouse report, so none was compared";
}

}  // namespace
}  // namespace quintaro
