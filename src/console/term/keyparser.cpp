#include "console/term/keyparser.h"

#include <array>
#include <cstddef>
#include <utility>

#include "console/cp437.h"

namespace quintaro {

namespace {

constexpr std::uint8_t esc = 0x1B;
// Longer escape sequences are not keys; they are skipped to their end.
constexpr std::size_t maxheld = 32;

bool isparam(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool isintermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool isfinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool isprintable(std::uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// How one more byte continues an escape sequence held so far.
enum class step { more, done, broken };

step nextstep(std::string_view held, std::uint8_t b) {
  if (held.size() == 1) {
    if (b == '[' || b == 'O') return step::more;
    if (b == esc || b >= 0x80) return step::broken;
    return step::done;  // Alt with a character or a control
  }
  if (held[1] == 'O') {
    if (isparam(b)) return step::more;  // modifier forms such as Esc O 5 D
    return isprintable(b) ? step::done : step::broken;
  }
  if (held.size() == 2) {
    if (b == '[' || b == 'M') return step::more;
  } else if (held[2] == '[') {
    return isprintable(b) ? step::done : step::broken;  // Esc [ [ A
  } else if (held[2] == 'M') {
    return held.size() == 5 ? step::done : step::more;  // X10 mouse: 3 raw bytes
  }
  if (b == '$' && held.size() > 2 &&
      held.find_first_not_of("0123456789", 2) == std::string_view::npos)
    return step::done;  // rxvt's Shift forms end in $, which the grammar calls an intermediate
  if (isparam(b) || isintermediate(b)) return step::more;
  return isfinal(b) ? step::done : step::broken;
}

// The keys that take modifiers, with their PC codes plain, with Shift, with
// Ctrl and with Alt (the PC gives Alt precedence over Ctrl over Shift).
enum base : std::uint8_t { up, down, left, right, home, end, pgup, pgdn, ins, del, btab, f1 };
constexpr int f11 = f1 + 10, f12 = f1 + 11, basecount = f1 + 12;

struct pcrow {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<pcrow, basecount> pcrows = [] {
  std::array<pcrow, basecount> r{};
  r[up] = {72, 72, 141, 152};
  r[down] = {80, 80, 145, 160};
  r[left] = {75, 75, 115, 155};
  r[right] = {77, 77, 116, 157};
  r[home] = {71, 71, 119, 151};
  r[end] = {79, 79, 117, 159};
  r[pgup] = {73, 73, 132, 153};
  r[pgdn] = {81, 81, 118, 161};
  r[ins] = {82, 82, 146, 162};
  r[del] = {83, 83, 147, 163};
  r[btab] = {15, 15, 148, 165};
  for (int i = 0; i < 10; ++i) {
    auto c = static_cast<std::uint8_t>(i);
    r[f1 + i] = {static_cast<std::uint8_t>(59 + c), static_cast<std::uint8_t>(84 + c),
                 static_cast<std::uint8_t>(94 + c), static_cast<std::uint8_t>(104 + c)};
  }
  r[f11] = {133, 135, 137, 139};
  r[f12] = {134, 136, 138, 140};
  return r;
}();

// xterm's modifier parameter less one: these bits.
constexpr int shiftbit = 1, altbit = 2, ctrlbit = 4, metabit = 8;

std::optional<pckey> pcof(int key, int mods) {
  const pcrow& r = pcrows[static_cast<std::size_t>(key)];
  std::uint8_t code = (mods & (altbit | metabit)) ? r.alt
                      : (mods & ctrlbit)          ? r.ctrl
                      : (mods & shiftbit)         ? r.shift
                                                  : r.plain;
  if (code == 0) return std::nullopt;
  return pckey::ext(code);
}

// The Alt form of a key reached with an Esc in front.
std::optional<pckey> altof(pckey key) {
  if (!key.extended) return std::nullopt;
  for (const pcrow& r : pcrows)
    if (key.code == r.plain || key.code == r.shift || key.code == r.ctrl || key.code == r.alt)
      return pckey::ext(r.alt);
  return std::nullopt;
}

// Final letters of CSI and SS3 key strings.
std::optional<int> letterkey(char c) {
  switch (c) {
    case 'A':
      return up;
    case 'B':
      return down;
    case 'C':
      return right;
    case 'D':
      return left;
    case 'H':
      return home;
    case 'F':
      return end;
    case 'P':
      return f1;
    case 'Q':
      return f1 + 1;
    case 'R':
      return f1 + 2;
    case 'S':
      return f1 + 3;
    case 'Z':
      return btab;
    default:
      return std::nullopt;
  }
}

// The numbers of CSI n ~. 23 to 34 are F11 to F20, which is how the Linux
// console and rxvt send Shift-F1 to Shift-F10 (xterm's F11 and F12 then
// count as Shift-F1 and Shift-F2; the program treats them alike).
struct tildekey {
  int key;
  bool shifted;
};
std::optional<tildekey> tildekeyof(int n) {
  switch (n) {
    case 1:
    case 7:
      return tildekey{home, false};
    case 2:
      return tildekey{ins, false};
    case 3:
      return tildekey{del, false};
    case 4:
    case 8:
      return tildekey{end, false};
    case 5:
      return tildekey{pgup, false};
    case 6:
      return tildekey{pgdn, false};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return tildekey{f1 + n - 11, false};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return tildekey{f1 + n - 12, false};
    case 23:
    case 24:
    case 25:
    case 26:
      return tildekey{f1 + n - 23, true};
    case 28:
    case 29:
      return tildekey{f1 + n - 24, true};
    case 31:
    case 32:
    case 33:
    case 34:
      return tildekey{f1 + n - 25, true};
    default:
      return std::nullopt;
  }
}

// Key strings outside the regular grammar.
struct fixedkey {
  std::string_view seq;
  pckey key;
};
constexpr fixedkey fixedkeys[] = {
    // Linux console F1-F5
    {"\x1b[[A", pckey::ext(59)},
    {"\x1b[[B", pckey::ext(60)},
    {"\x1b[[C", pckey::ext(61)},
    {"\x1b[[D", pckey::ext(62)},
    {"\x1b[[E", pckey::ext(63)},
    // rxvt: Shift-arrows, Ctrl-arrows
    {"\x1b[a", pckey::ext(pcext::up)},
    {"\x1b[b", pckey::ext(pcext::down)},
    {"\x1b[c", pckey::ext(pcext::right)},
    {"\x1b[d", pckey::ext(pcext::left)},
    {"\x1bOa", pckey::ext(141)},
    {"\x1bOb", pckey::ext(145)},
    {"\x1bOc", pckey::ext(pcext::ctrlright)},
    {"\x1bOd", pckey::ext(pcext::ctrlleft)},
    // the numeric keypad in application mode types what it shows
    {"\x1bOp", pckey::byte('0')},
    {"\x1bOq", pckey::byte('1')},
    {"\x1bOr", pckey::byte('2')},
    {"\x1bOs", pckey::byte('3')},
    {"\x1bOt", pckey::byte('4')},
    {"\x1bOu", pckey::byte('5')},
    {"\x1bOv", pckey::byte('6')},
    {"\x1bOw", pckey::byte('7')},
    {"\x1bOx", pckey::byte('8')},
    {"\x1bOy", pckey::byte('9')},
    {"\x1bOj", pckey::byte('*')},
    {"\x1bOk", pckey::byte('+')},
    {"\x1bOl", pckey::byte(',')},
    {"\x1bOm", pckey::byte('-')},
    {"\x1bOn", pckey::byte('.')},
    {"\x1bOo", pckey::byte('/')},
    {"\x1bOX", pckey::byte('=')},
    {"\x1bOM", pckey::byte(13)},
};

// Up to three numbers separated by ';' (an empty one is 0); none when the
// text holds anything else.
struct numbers {
  std::array<int, 3> n{};
  int count = 0;
};
std::optional<numbers> parsenumbers(std::string_view text) {
  numbers r;
  if (text.empty()) return r;
  for (std::size_t start = 0;;) {
    if (r.count == 3) return std::nullopt;
    std::size_t stop = text.find(';', start);
    std::string_view part =
        text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      if (value < 100000) value = value * 10 + (c - '0');
    }
    r.n[static_cast<std::size_t>(r.count++)] = value;
    if (stop == std::string_view::npos) return r;
    start = stop + 1;
  }
}

// xterm's modifier parameter as bits; none when out of range.
std::optional<int> modbits(int param) {
  if (param < 1 || param > 16) return std::nullopt;
  return param - 1;
}

std::optional<mousereport> mouseof(std::string_view seq) {
  if (seq.size() < 3 || seq[1] != '[') return std::nullopt;
  auto at = [&](std::size_t i) { return static_cast<int>(static_cast<std::uint8_t>(seq[i])); };
  auto cell = [](int v) { return v < 0 ? 0 : v; };
  if (seq[2] == 'M' && seq.size() == 6) {  // X10: button, column and row plus 32
    int b = at(3) - 32;
    return mousereport{b, cell(at(5) - 33), cell(at(4) - 33), (b & 3) == 3 && (b & 64) == 0};
  }
  const char last = seq.back();
  if (last != 'M' && last != 'm') return std::nullopt;
  const bool sgr = seq[2] == '<';
  auto nums = parsenumbers(seq.substr(sgr ? 3 : 2, seq.size() - (sgr ? 4 : 3)));
  if (!nums || nums->count != 3) return std::nullopt;
  int b = sgr ? nums->n[0] : nums->n[0] - 32;
  bool release = sgr ? last == 'm' : (b & 3) == 3 && (b & 64) == 0;
  return mousereport{b, cell(nums->n[2] - 1), cell(nums->n[1] - 1), release};
}

void put(pckey key, std::deque<std::uint8_t>& out) {
  if (key.extended) out.push_back(0);
  out.push_back(key.code);
}

constexpr terminfokey terminfotable[] = {
    {"kcuu1", pckey::ext(pcext::up)},
    {"kcud1", pckey::ext(pcext::down)},
    {"kcub1", pckey::ext(pcext::left)},
    {"kcuf1", pckey::ext(pcext::right)},
    {"khome", pckey::ext(pcext::home)},
    {"kend", pckey::ext(pcext::end)},
    {"kpp", pckey::ext(pcext::pgup)},
    {"knp", pckey::ext(pcext::pgdn)},
    {"kich1", pckey::ext(pcext::ins)},
    {"kdch1", pckey::ext(pcext::del)},
    {"kcbt", pckey::ext(pcext::btab)},
    {"kf1", pckey::ext(59)},
    {"kf2", pckey::ext(60)},
    {"kf3", pckey::ext(61)},
    {"kf4", pckey::ext(62)},
    {"kf5", pckey::ext(63)},
    {"kf6", pckey::ext(64)},
    {"kf7", pckey::ext(65)},
    {"kf8", pckey::ext(66)},
    {"kf9", pckey::ext(67)},
    {"kf10", pckey::ext(68)},
    {"kLFT5", pckey::ext(pcext::ctrlleft)},
    {"kRIT5", pckey::ext(pcext::ctrlright)},
    {"kHOM5", pckey::ext(pcext::ctrlhome)},
    {"kEND5", pckey::ext(pcext::ctrlend)},
    {"kPRV5", pckey::ext(pcext::ctrlpgup)},
    {"kNXT5", pckey::ext(pcext::ctrlpgdn)},
};

}  // namespace

std::span<const terminfokey> terminfokeys() noexcept {
  return terminfotable;
}

bool keyparser::addsequence(std::string_view seq, pckey key) {
  if (seq.size() < 2 || static_cast<std::uint8_t>(seq[0]) != esc || key.code == 0) return false;
  for (std::size_t i = 1; i < seq.size(); ++i) {
    step s = nextstep(seq.substr(0, i), static_cast<std::uint8_t>(seq[i]));
    if (s == step::broken || (s == step::done) != (i + 1 == seq.size())) return false;
  }
  taught_.insert_or_assign(std::string(seq), key);
  return true;
}

void keyparser::feed(std::string_view bytes, std::deque<std::uint8_t>& out) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), out);
}

void keyparser::feed(std::uint8_t b, std::deque<std::uint8_t>& out) {
  if (discarding_) {
    if (isparam(b) || isintermediate(b)) return;
    discarding_ = false;
    if (isfinal(b)) return;
    // a control or a high byte is no part of it and counts for itself
  }
  if (!held_.empty()) return sequencebyte(b, out);
  if (utf8left_ > 0) return utf8byte(b, out);
  ground(b, out);
}

void keyparser::ground(std::uint8_t b, std::deque<std::uint8_t>& out) {
  if (b == esc) {
    held_.assign(1, static_cast<char>(esc));
    return;
  }
  if (b >= 0x80) {
    if (utf8_)
      utf8start(b, false);
    else
      out.push_back(b);
    return;
  }
  switch (b) {
    case 0:
      put(pckey::ext(3), out);
      break;  // Ctrl-@, as the PC has it
    case 127:
      out.push_back(8);
      break;
    case 10:
      out.push_back(13);
      break;
    default:
      out.push_back(b);
      break;
  }
}

void keyparser::sequencebyte(std::uint8_t b, std::deque<std::uint8_t>& out) {
  switch (nextstep(held_, b)) {
    case step::more:
      if (held_.size() >= maxheld) {
        held_.clear();
        meta_ = false;
        discarding_ = true;
        return;
      }
      held_.push_back(static_cast<char>(b));
      return;
    case step::done:
      held_.push_back(static_cast<char>(b));
      complete(out);
      return;
    case step::broken:
      if (held_.size() == 1) {
        if (b == esc) {
          // Esc Esc is Alt-Esc, which the program takes as Esc.
          if (meta_) out.push_back(esc);
          meta_ = !meta_;
          return;
        }
        held_.clear();  // Alt with a character from 128 up: dropped
        meta_ = false;
        if (utf8_) utf8start(b, true);
        return;
      }
      // A control or a high byte inside a sequence: the sequence is dropped,
      // the byte counts for itself.
      held_.clear();
      meta_ = false;
      feed(b, out);
      return;
  }
}

void keyparser::utf8start(std::uint8_t b, bool drop) {
  utf8low_ = 0x80;
  utf8high_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    utf8left_ = 1;
    utf8char_ = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8left_ = 2;
    utf8char_ = b & 0x0Fu;
    if (b == 0xE0) utf8low_ = 0xA0;   // no overlong forms
    if (b == 0xED) utf8high_ = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8left_ = 3;
    utf8char_ = b & 0x07u;
    if (b == 0xF0) utf8low_ = 0x90;
    if (b == 0xF4) utf8high_ = 0x8F;  // nothing above U+10FFFF
  } else {
    return;  // not a lead byte: dropped
  }
  utf8drop_ = drop;
}

void keyparser::utf8byte(std::uint8_t b, std::deque<std::uint8_t>& out) {
  if (b < utf8low_ || b > utf8high_) {
    utf8left_ = 0;  // malformed: what came so far is dropped
    feed(b, out);
    return;
  }
  utf8char_ = (utf8char_ << 6) | (b & 0x3Fu);
  utf8low_ = 0x80;
  utf8high_ = 0xBF;
  if (--utf8left_ > 0 || utf8drop_) return;
  // Below 128 a code page 437 byte is a control or plain ASCII; a glyph
  // such as the left arrow (27) must not act as Esc.
  if (auto code = unicodetocp437(utf8char_); code && *code >= 128) out.push_back(*code);
}

void keyparser::complete(std::deque<std::uint8_t>& out) {
  const std::string seq = std::exchange(held_, {});
  const bool meta = std::exchange(meta_, false);
  if (auto report = mouseof(seq)) {
    if (mouse_) mouse_(*report);
    return;
  }
  auto key = lookup(seq);
  if (key && meta) key = altof(*key);
  if (key) put(*key, out);
}

std::optional<pckey> keyparser::lookup(std::string_view seq) const {
  if (auto it = taught_.find(seq); it != taught_.end()) return it->second;
  for (const auto& f : fixedkeys)
    if (f.seq == seq) return f.key;
  if (seq.size() < 3) return std::nullopt;  // Alt with a character
  const bool csi = seq[1] == '[';
  const char last = seq.back();
  auto nums = parsenumbers(seq.substr(2, seq.size() - 3));
  if (!nums) return std::nullopt;
  const auto& n = nums->n;
  const int count = nums->count;

  if (auto key = letterkey(last)) {
    std::optional<int> mods;
    if (count == 0)
      mods = 0;
    else if (count == 2 && n[0] == 1)
      mods = modbits(n[1]);  // CSI 1 ; 5 D
    else if (!csi && count == 1)
      mods = modbits(n[0]);  // SS3 5 D
    if (!mods) return std::nullopt;
    return pcof(*key, *mods);
  }

  if (!csi || count < 1) return std::nullopt;
  int mods = 0;
  switch (last) {
    case '~':
      if (count == 2) {
        auto m = modbits(n[1]);
        if (!m) return std::nullopt;
        mods = *m;
      } else if (count != 1) {
        return std::nullopt;
      }
      break;
    case '^':
      mods = ctrlbit;
      break;  // rxvt
    case '$':
      mods = shiftbit;
      break;  // rxvt
    case '@':
      mods = ctrlbit | shiftbit;
      break;  // rxvt
    default:
      return std::nullopt;
  }
  if (last != '~' && count != 1) return std::nullopt;
  auto tk = tildekeyof(n[0]);
  if (!tk) return std::nullopt;
  int key = tk->key;
  if (count == 2 && (n[0] == 23 || n[0] == 24))
    key = n[0] == 23 ? f11 : f12;  // only xterm adds modifiers: its own F11, F12
  else if (tk->shifted)
    mods |= shiftbit;
  return pcof(key, mods);
}

void keyparser::flush(std::deque<std::uint8_t>& out) {
  if (held_.size() == 1) out.push_back(esc);
  reset();
}

void keyparser::reset() noexcept {
  held_.clear();
  meta_ = false;
  discarding_ = false;
  utf8left_ = 0;
  utf8drop_ = false;
}

}  // namespace quintaro
