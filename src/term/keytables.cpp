#include "term/keytables.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "term/csinumbers.h"

namespace quintaro {

namespace {

using namespace pcext;

// ---- The PC side -----------------------------------------------------------
// The keys that take modifiers, with their PC codes plain, with Shift, with
// Ctrl and with Alt (the PC gives Alt precedence over Ctrl over Shift; it has
// no Shift forms of the cursor keys, which give the plain code).
enum base : std::uint8_t {
  kup,
  kdown,
  kleft,
  kright,
  khome,
  kend,
  kpgup,
  kpgdn,
  kins,
  kdel,
  kbtab,
  kf1,
  kf11 = kf1 + 10,
  kf12,
  basecount
};

struct pcrow {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<pcrow, basecount> pcrows = [] {
  std::array<pcrow, basecount> r{};
  r[kup] = {up, up, ctrlup, altup};
  r[kdown] = {down, down, ctrldown, altdown};
  r[kleft] = {left, left, ctrlleft, altleft};
  r[kright] = {right, right, ctrlright, altright};
  r[khome] = {home, home, ctrlhome, althome};
  r[kend] = {end, end, ctrlend, altend};
  r[kpgup] = {pgup, pgup, ctrlpgup, altpgup};
  r[kpgdn] = {pgdn, pgdn, ctrlpgdn, altpgdn};
  r[kins] = {ins, ins, ctrlins, altins};
  r[kdel] = {del, del, ctrldel, altdel};
  r[kbtab] = {btab, btab, ctrltab, alttab};
  for (int i = 0; i < 10; ++i) {
    auto c = static_cast<std::uint8_t>(i);
    r[kf1 + i] = {static_cast<std::uint8_t>(f1 + c), static_cast<std::uint8_t>(shiftf1 + c),
                  static_cast<std::uint8_t>(ctrlf1 + c), static_cast<std::uint8_t>(altf1 + c)};
  }
  r[kf11] = {f11, shiftf11, ctrlf11, altf11};
  r[kf12] = {f12, shiftf12, ctrlf12, altf12};
  return r;
}();

// xterm's modifier parameter less one: these bits.
constexpr int shiftbit = 1, altbit = 2, ctrlbit = 4, metabit = 8;

pckey pcof(int key, int mods) {
  const pcrow& r = pcrows[static_cast<std::size_t>(key)];
  return pckey::ext((mods & (altbit | metabit)) ? r.alt
                    : (mods & ctrlbit)          ? r.ctrl
                    : (mods & shiftbit)         ? r.shift
                                                : r.plain);
}

// ---- xterm, tmux and screen: final letters ---------------------------------
// CSI letter and SS3 letter, in either cursor key mode; xterm and tmux add a
// modifier as CSI 1 ; m letter (or SS3 m letter in xterm's old form).
struct letterkey {
  char letter;
  int key;
};
constexpr letterkey letterkeys[] = {
    {'A', kup}, {'B', kdown},   {'C', kright},  {'D', kleft},   {'H', khome}, {'F', kend},
    {'P', kf1}, {'Q', kf1 + 1}, {'R', kf1 + 2}, {'S', kf1 + 3}, {'Z', kbtab},
};

// ---- CSI n ~, the vt220 keys of every family -------------------------------
// xterm and tmux add a modifier as CSI n ; m ~.
struct tildekey {
  int number;
  int key;
  bool shifted = false;
};
constexpr tildekey tildekeys[] = {
    // the editing keys everywhere
    {2, kins},
    {3, kdel},
    {5, kpgup},
    {6, kpgdn},
    // Home and End: screen, tmux and the Linux console 1 and 4, rxvt 7 and 8
    {1, khome},
    {4, kend},
    {7, khome},
    {8, kend},
    // F1 to F4: rxvt; F5 to F10 everywhere
    {11, kf1},
    {12, kf1 + 1},
    {13, kf1 + 2},
    {14, kf1 + 3},
    {15, kf1 + 4},
    {17, kf1 + 5},
    {18, kf1 + 6},
    {19, kf1 + 7},
    {20, kf1 + 8},
    {21, kf1 + 9},
    // The Linux console and rxvt send Shift-F1 to Shift-F10 as F11 to F20;
    // xterm's plain F11 and F12 send the first two and count as Shift-F1
    // and Shift-F2 (only xterm adds modifiers: then they are its F11, F12).
    {23, kf1, true},
    {24, kf1 + 1, true},
    {25, kf1 + 2, true},
    {26, kf1 + 3, true},
    {28, kf1 + 4, true},
    {29, kf1 + 5, true},
    {31, kf1 + 6, true},
    {32, kf1 + 7, true},
    {33, kf1 + 8, true},
    {34, kf1 + 9, true},
};

const tildekey* tildekeyof(int n) {
  for (const tildekey& t : tildekeys)
    if (t.number == n) return &t;
  return nullptr;
}

// ---- Key strings outside the regular grammar -------------------------------
struct fixedkey {
  std::string_view seq;
  pckey key;
};
constexpr fixedkey fixedkeys[] = {
    // The Linux console: F1 to F5
    {"\x1b[[A", pckey::ext(f1)},
    {"\x1b[[B", pckey::ext(f1 + 1)},
    {"\x1b[[C", pckey::ext(f1 + 2)},
    {"\x1b[[D", pckey::ext(f1 + 3)},
    {"\x1b[[E", pckey::ext(f1 + 4)},
    // rxvt: Shift-arrows, Ctrl-arrows (its Shift, Ctrl and Ctrl-Shift forms
    // of the CSI n ~ keys end in $, ^ and @ instead of ~)
    {"\x1b[a", pckey::ext(up)},
    {"\x1b[b", pckey::ext(down)},
    {"\x1b[c", pckey::ext(right)},
    {"\x1b[d", pckey::ext(left)},
    {"\x1bOa", pckey::ext(ctrlup)},
    {"\x1bOb", pckey::ext(ctrldown)},
    {"\x1bOc", pckey::ext(ctrlright)},
    {"\x1bOd", pckey::ext(ctrlleft)},
    // Every family: the numeric keypad in application mode types what it shows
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
    {"\x1bOM", pckey::byte(pcbyte::enter)},
};

// ---- The terminal's own entry ----------------------------------------------
constexpr terminfokey terminfotable[] = {
    {"kcuu1", pckey::ext(up)},        {"kcud1", pckey::ext(down)},
    {"kcub1", pckey::ext(left)},      {"kcuf1", pckey::ext(right)},
    {"khome", pckey::ext(home)},      {"kend", pckey::ext(end)},
    {"kpp", pckey::ext(pgup)},        {"knp", pckey::ext(pgdn)},
    {"kich1", pckey::ext(ins)},       {"kdch1", pckey::ext(del)},
    {"kcbt", pckey::ext(btab)},       {"kf1", pckey::ext(f1)},
    {"kf2", pckey::ext(f1 + 1)},      {"kf3", pckey::ext(f1 + 2)},
    {"kf4", pckey::ext(f1 + 3)},      {"kf5", pckey::ext(f1 + 4)},
    {"kf6", pckey::ext(f1 + 5)},      {"kf7", pckey::ext(f1 + 6)},
    {"kf8", pckey::ext(f1 + 7)},      {"kf9", pckey::ext(f1 + 8)},
    {"kf10", pckey::ext(f10)},        {"kLFT5", pckey::ext(ctrlleft)},
    {"kRIT5", pckey::ext(ctrlright)}, {"kHOM5", pckey::ext(ctrlhome)},
    {"kEND5", pckey::ext(ctrlend)},   {"kPRV5", pckey::ext(ctrlpgup)},
    {"kNXT5", pckey::ext(ctrlpgdn)},
};

// ---- Terminal strings ------------------------------------------------------
constexpr std::string_view stringopeners[] = {
    // ECMA-48 control strings, which terminals answer queries with: OSC
    // (colours, clipboard, title), DCS (identification, capabilities,
    // settings), APC, PM and SOS. Alt with ], P, _, ^ or X sends the same
    // two bytes; the pause after it ends the string before its body begins.
    "\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX",
};

// xterm's modifier parameter as bits; none when out of range.
std::optional<int> modbits(int param) {
  if (param < 1 || param > 16) return std::nullopt;
  return param - 1;
}

}  // namespace

std::optional<pckey> builtinkey(std::string_view seq) {
  for (const auto& f : fixedkeys)
    if (f.seq == seq) return f.key;
  if (seq.size() < 3) return std::nullopt;  // Alt with a character
  const bool csi = seq[1] == '[';
  const char last = seq.back();
  auto nums = parsenumbers(seq.substr(2, seq.size() - 3));
  if (!nums) return std::nullopt;
  const auto& n = nums->n;
  const int count = nums->count;

  for (const letterkey& l : letterkeys) {
    if (l.letter != last) continue;
    std::optional<int> mods;
    if (count == 0)
      mods = 0;
    else if (count == 2 && n[0] == 1)
      mods = modbits(n[1]);  // CSI 1 ; 5 D
    else if (!csi && count == 1)
      mods = modbits(n[0]);  // SS3 5 D
    if (!mods) return std::nullopt;
    return pcof(l.key, *mods);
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
    case '^':  // rxvt
      mods = ctrlbit;
      break;
    case '$':  // rxvt
      mods = shiftbit;
      break;
    case '@':  // rxvt
      mods = ctrlbit | shiftbit;
      break;
    default:
      return std::nullopt;
  }
  if (last != '~' && count != 1) return std::nullopt;
  const tildekey* tk = tildekeyof(n[0]);
  if (tk == nullptr) return std::nullopt;
  int key = tk->key;
  if (count == 2 && (n[0] == 23 || n[0] == 24))
    key = n[0] == 23 ? kf11 : kf12;
  else if (tk->shifted)
    mods |= shiftbit;
  return pcof(key, mods);
}

std::optional<pckey> altform(pckey key) {
  if (!key.extended) return std::nullopt;
  for (const pcrow& r : pcrows)
    if (key.code == r.plain || key.code == r.shift || key.code == r.ctrl || key.code == r.alt)
      return pckey::ext(r.alt);
  return std::nullopt;
}

bool opensstring(std::string_view seq) {
  for (std::string_view opener : stringopeners)
    if (opener == seq) return true;
  return false;
}

std::optional<int> cursorstylereply(std::string_view body) {
  if (!body.starts_with("1$r") || !body.ends_with(" q") || body.size() != 6) return std::nullopt;
  const char style = body[3];
  if (style < '0' || style > '6') return std::nullopt;
  return style - '0';
}

std::span<const terminfokey> terminfokeys() noexcept {
  return terminfotable;
}

}  // namespace quintaro
