#pragma once

// What the end-to-end tests of the calculator share: a scratch working
// directory holding a form, the program's launch under a terminal type and
// locale, the shipped form's fields and where they show on the screen, the
// keys each terminal sends, and checks of what the program wrote.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e {

namespace fs = std::filesystem;

inline constexpr milliseconds patience{5000};  // waits that should succeed end as soon as they do
// A lone Esc must reach the program within 50 ms; ten times that still tells
// it apart from a terminal library's default delay of a second.
inline constexpr milliseconds escbound{500};

inline const fs::path& shippedform = shippedformfile;

// A fresh working directory with QUINTARO.FMT in it, removed afterwards.
class scratchdir : public workdir {
 public:
  explicit scratchdir(const fs::path& form = shippedform) { copyform(form); }
};

// The emulator decodes UTF-8 exactly when the locale does, as a terminal
// set up for that locale would. The terminal is 80x19, where the shipped
// form (80x19) stands at the top left.
inline launch calculator(const scratchdir& dir, std::string_view term = "xterm-256color",
                         std::string_view locale = "C.UTF-8") {
  launch how;
  how.rows = 19;
  how.program = QUINTARO_BINARY;
  how.workdir = dir.path();
  how.env = terminalenv(term, locale);
  how.utf8 = locale.find("UTF-8") != std::string_view::npos;
  return how;
}

// The terminal just the size of a form's window (windowsize(rows, cols)),
// so that the window stands at the top left.
inline launch& formsized(launch& how, int rows, int cols) {
  how.rows = rows + 3;
  how.cols = cols + 3;
  return how;
}

// A field of a form, in form coordinates (inside the frame of the window at
// the top left of the screen): form cell (r, c) is screen cell (r + 1, c + 1).
struct formfield {
  const char* name;
  int row, col, length;

  position cell(int offset = 0) const { return {row + 1, col + 1 + offset}; }
};

// The shipped QUINTARO.FMT, in stored order.
inline constexpr formfield calcfields[] = {
    {"FirstNo", 2, 14, 23}, {"SecondNo", 2, 54, 23}, {"Memory", 3, 14, 23}, {"date", 3, 54, 5},
    {"time", 3, 66, 5},     {"Sum", 5, 14, 23},      {"Dif", 5, 54, 23},    {"Mult", 6, 14, 23},
    {"Quo", 6, 54, 23},     {"QuR", 7, 14, 23},      {"XtoY", 7, 54, 23},   {"YtoX", 8, 14, 23},
    {"YrtX", 8, 54, 23},    {"Pi", 10, 14, 23},      {"EtoX", 10, 54, 23},  {"LnX", 11, 14, 23},
    {"LogX", 11, 54, 23},   {"SinX", 12, 14, 23},    {"CosX", 12, 54, 23},  {"TanX", 13, 14, 23},
    {"AcTX", 13, 54, 23},
};

inline const formfield& calcfield(std::string_view name) {
  for (const auto& f : calcfields)
    if (name == f.name) return f;
  throw std::invalid_argument("no calculator field " + std::string(name));
}

// The text in a field's cells, trailing blanks removed.
inline std::string fieldshown(const ptysession& t, const formfield& f) {
  std::string out;
  for (int i = 0; i < f.length; ++i) {
    position p = f.cell(i);
    for (char32_t ch : t.cellat(p.row, p.col).chars) {
      // Enough of UTF-8 for what a test compares.
      if (ch < 0x80) {
        out += static_cast<char>(ch);
      } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline bool cursorat(const ptysession& t, position p) {
  cursorstate c = t.cursor();
  return c.row == p.row && c.col == p.col;
}

// The whole first screen is there: the last fixed text of the form is
// drawn, and the cursor, set at the end of the update, stands on FirstNo.
inline bool calcshown(const ptysession& t) {
  return t.contains("F1 every key") && t.contains("Operand X") &&
         cursorat(t, calcfield("FirstNo").cell());
}

// The text each result field shows for X = 6, Y = 4.
struct resulttext {
  const char* field;
  const char* text;
};
inline constexpr resulttext results6and4[] = {
    {"Mult", "24"},
    {"Sum", "10"},
    {"Dif", "2"},
    {"Quo", "1.5"},
    {"QuR", "0.66666666667"},
    {"XtoY", "1296"},
    {"YtoX", "4096"},
    {"YrtX", "1.5650845801"},
    {"Pi", "3.1415926536"},
    {"EtoX", "403.42879349"},
    {"LnX", "1.7917594692"},
    {"LogX", "0.77815125038"},
    {"SinX", "0.10452846327"},
    {"CosX", "0.99452189537"},
    {"TanX", "0.10510423527"},
    {"AcTX", "0.1043394607"},
};

// The keys of one terminal type: every string it sends for each key the
// calculator uses. The first string of each list is the one sent in the
// modes the program sets (keypad transmit on).
struct terminalkeys {
  const char* term;
  std::vector<std::string> up, down, left, right, home, end, ins, del, btab, f10, ctrlleft,
      ctrlright;
  // Keys the calculator gives no meaning: each must change nothing.
  std::vector<std::string> meaningless;
  // F1, which shows the keys' list and closes it again.
  std::vector<std::string> f1;
};

inline const std::vector<terminalkeys>& allterminalkeys() {
  // xterm in both cursor key modes, with its modifier forms (1;2 Shift, 1;5
  // Ctrl) and the old SS3 modifier form.
  static const terminalkeys xtermkeys{
      "xterm-256color",
      {"\x1bOA", "\x1b[A", "\x1b[1;2A"},
      {"\x1bOB", "\x1b[B", "\x1b[1;2B"},
      {"\x1bOD", "\x1b[D", "\x1b[1;2D"},
      {"\x1bOC", "\x1b[C", "\x1b[1;2C"},
      {"\x1bOH", "\x1b[H", "\x1b[1~"},
      {"\x1bOF", "\x1b[F", "\x1b[4~"},
      {"\x1b[2~"},
      {"\x1b[3~"},
      {"\x1b[Z"},
      {"\x1b[21~"},
      {"\x1b[1;5D", "\x1bO5D"},
      {"\x1b[1;5C", "\x1bO5C"},
      {"\x1bOQ", "\x1b[15~", "\x1b[23~", "\x1b[1;5H", "\x1b[5~", "\x1b[6~", "\x1b[1;5A"},
      {"\x1bOP"},
  };
  static const std::vector<terminalkeys> all = [] {
    std::vector<terminalkeys> v;
    v.push_back(xtermkeys);
    terminalkeys xterm8 = xtermkeys;
    xterm8.term = "xterm";
    v.push_back(xterm8);
    // tmux with its default xterm-keys; Home and End as screen sends them.
    v.push_back({"screen-256color",
                 {"\x1bOA", "\x1b[A"},
                 {"\x1bOB", "\x1b[B"},
                 {"\x1bOD", "\x1b[D"},
                 {"\x1bOC", "\x1b[C"},
                 {"\x1b[1~", "\x1b[H"},
                 {"\x1b[4~", "\x1b[F"},
                 {"\x1b[2~"},
                 {"\x1b[3~"},
                 {"\x1b[Z"},
                 {"\x1b[21~"},
                 {"\x1b[1;5D"},
                 {"\x1b[1;5C"},
                 {"\x1b[15~", "\x1b[5~"},
                 {"\x1bOP"}});
    // The Linux console has no cursor key mode and sends Ctrl-arrows as
    // plain arrows; its F1 to F5 are ESC [ [ A to E, its Shift-Tab (in its
    // terminfo entry) ESC Tab.
    v.push_back({"linux",
                 {"\x1b[A"},
                 {"\x1b[B"},
                 {"\x1b[D"},
                 {"\x1b[C"},
                 {"\x1b[1~"},
                 {"\x1b[4~"},
                 {"\x1b[2~"},
                 {"\x1b[3~"},
                 {"\x1b\t", "\x1b[Z"},
                 {"\x1b[21~"},
                 {},
                 {},
                 {"\x1b[[B", "\x1b[[E", "\x1b[17~", "\x1b[5~"},
                 {"\x1b[[A"}});
    // rxvt: Home and End as CSI 7 and 8, Ctrl-arrows as SS3 lower case,
    // Ctrl-Home with its ^ form.
    v.push_back({"rxvt",
                 {"\x1b[A"},
                 {"\x1b[B"},
                 {"\x1b[D", "\x1b[d"},
                 {"\x1b[C", "\x1b[c"},
                 {"\x1b[7~"},
                 {"\x1b[8~"},
                 {"\x1b[2~"},
                 {"\x1b[3~"},
                 {"\x1b[Z"},
                 {"\x1b[21~"},
                 {"\x1bOd"},
                 {"\x1bOc"},
                 {"\x1b[7^", "\x1bOa", "\x1b[5~"},
                 {"\x1b[11~"}});
    return v;
  }();
  return all;
}

inline const terminalkeys& keysof(std::string_view term) {
  // tmux sends the keys screen sends; rxvt-unicode those of rxvt.
  if (term == "tmux-256color") term = "screen-256color";
  if (term.starts_with("rxvt")) term = "rxvt";
  for (const auto& k : allterminalkeys())
    if (term == k.term) return k;
  throw std::invalid_argument("no key table for " + std::string(term));
}

// The glyph a code page 437 byte has on the PC screen, as UTF-8, for the
// bytes that are controls elsewhere: 1-31, 127 and 128-159.
inline std::string cp437glyph(unsigned char b) {
  static const char* const low[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                      "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                      "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
  static const char* const high[32] = {"Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è",
                                       "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö", "ò",
                                       "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ"};
  if (b < 32) return low[b];
  if (b == 127) return "⌂";
  if (b >= 128 && b < 160) return high[b - 128];
  return std::string(1, static_cast<char>(b));
}

// Escape sequences in the output that are no terminal library's own:
// anything but CSI sequences, character set designations, keypad and
// cursor-save sequences. A raw Esc from a form text or a typed key would
// show here (or as an OSC, DCS or other string sequence).
inline std::vector<std::string> foreignescapes(std::string_view out) {
  std::vector<std::string> foreign;
  for (std::size_t i = out.find('\x1b'); i != std::string_view::npos; i = out.find('\x1b', i + 1)) {
    std::string_view rest = out.substr(i + 1);
    std::size_t len = 0;
    if (!rest.empty() && rest[0] == '[') {
      std::size_t j = 1;
      while (j < rest.size() && rest[j] >= 0x20 && rest[j] <= 0x3f) ++j;
      if (j < rest.size() && rest[j] >= 0x40 && rest[j] <= 0x7e) len = j + 1;
    } else if (rest.size() >= 2 && std::string_view("()*+").find(rest[0]) != std::string::npos &&
               std::string_view("0AB").find(rest[1]) != std::string::npos) {
      len = 2;
    } else if (!rest.empty() && std::string_view("78=>M").find(rest[0]) != std::string::npos) {
      len = 1;
    } else if (rest.starts_with("]104\x07")) {
      len = 5;  // the library's reset of the colour palette (xterm's oc)
    } else if (rest.starts_with("]R")) {
      len = 2;  // the same on the Linux console
    } else if (rest.starts_with("P$q q\x1b\\")) {
      len = 7;  // the question for the cursor's style (DECRQSS), with its ST
    } else if (rest.starts_with("\\") && out.substr(0, i).ends_with("\x1bP$q q")) {
      len = 1;  // that ST
    }
    if (len == 0) foreign.push_back(escapebytes(out.substr(i, 12)));
  }
  return foreign;
}

// The control bytes the terminal acted on, other than those a terminal
// library moves the cursor with (BS, HT, LF, CR), as "byte: count" lines.
inline std::string strangecontrols(const ptysession& t, std::string_view allowed = "\b\t\n\r") {
  std::string out;
  for (int b = 0; b < 256; ++b) {
    if (t.controls()[static_cast<std::size_t>(b)] == 0) continue;
    if (b < 128 && allowed.find(static_cast<char>(b)) != std::string_view::npos) continue;
    out += "0x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15] + ": " +
           std::to_string(t.controls()[static_cast<std::size_t>(b)]) + '\n';
  }
  return out;
}

// Sends one key and waits for what it must bring about; a failure names the
// key and shows the screen.
inline bool press(ptysession& t, const std::string& label, std::string_view bytes,
                  const std::function<bool()>& done) {
  t.send(bytes);
  if (t.waituntil(done, patience)) return true;
  ADD_FAILURE() << label << " (" << escapebytes(bytes) << ") did not have its effect\n" << t.dump();
  return false;
}

inline std::string resultmismatches(const ptysession& t) {
  std::string out;
  for (const auto& r : results6and4) {
    std::string shown = fieldshown(t, calcfield(r.field));
    if (shown != r.text)
      out += std::string(r.field) + " shows '" + shown + "', not '" + r.text + "'\n";
  }
  return out;
}

// The whole calculator session with a terminal's own keys: 6, Tab, 4 and
// every result; the product stored into Memory and recalled into Y; Esc.
inline void calcsession(ptysession& t, const terminalkeys& k, const std::string& label) {
  SCOPED_TRACE(label);
  const formfield& firstno = calcfield("FirstNo");
  const formfield& secondno = calcfield("SecondNo");
  const formfield& memory = calcfield("Memory");
  const formfield& sum = calcfield("Sum");
  const formfield& mult = calcfield("Mult");
  ASSERT_TRUE(t.waituntil([&] { return calcshown(t); }, patience)) << t.dump();

  // Typed ahead, as a quick user does.
  t.send("6");
  t.send("\t");
  t.send("4");
  // The cursor is placed at the end of each screen update.
  ASSERT_TRUE(t.waituntil(
      [&] { return resultmismatches(t).empty() && cursorat(t, secondno.cell(1)); }, patience))
      << resultmismatches(t) << t.dump();
  EXPECT_EQ(fieldshown(t, firstno), "6");
  EXPECT_EQ(fieldshown(t, secondno), "4");

  auto on = [&](const formfield& f) { return [&t, &f] { return cursorat(t, f.cell()); }; };
  ASSERT_TRUE(press(t, "Home", k.home.front(), on(firstno)));
  ASSERT_TRUE(press(t, "Down to Memory", k.down.front(), on(memory)));
  ASSERT_TRUE(press(t, "Down to Sum", k.down.front(), on(sum)));
  ASSERT_TRUE(press(t, "Down to Mult", k.down.front(), on(mult)));
  ASSERT_TRUE(press(t, "Enter on Mult (the cursor stays)", "\r",
                    [&] { return fieldshown(t, memory) == "24" && cursorat(t, mult.cell()); }));

  ASSERT_TRUE(press(t, "Up to Sum", k.up.front(), on(sum)));
  ASSERT_TRUE(press(t, "Up to Memory", k.up.front(), on(memory)));
  ASSERT_TRUE(press(t, "Up to FirstNo", k.up.front(), on(firstno)));
  ASSERT_TRUE(press(t, "Tab to SecondNo", "\t", on(secondno)));
  ASSERT_TRUE(press(t, "Enter on SecondNo", "\r", [&] {
    return fieldshown(t, secondno) == "24" && fieldshown(t, mult) == "144" &&
           cursorat(t, secondno.cell());
  }));
  EXPECT_EQ(fieldshown(t, memory), "24") << t.dump();
  EXPECT_EQ(fieldshown(t, sum), "30") << t.dump();
  EXPECT_EQ(t.bells(), 0) << t.dump();

  t.send("\x1b");
  auto st = t.waitexit(escbound);
  ASSERT_TRUE(st) << "Esc did not end the program within " << escbound.count() << " ms\n"
                  << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
  EXPECT_EQ(t.errors(), "") << t.dump();
}

// The private modes the output has set and reset, each as the last
// CSI ? Pm h or CSI ? Pm l naming it left it; a mode never named is absent.
inline std::map<int, bool> privatemodes(std::string_view out) {
  std::map<int, bool> modes;
  for (std::size_t i = out.find("\x1b[?"); i != std::string_view::npos;
       i = out.find("\x1b[?", i + 1)) {
    std::size_t end = i + 3;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end == out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
    int n = 0;
    for (std::size_t j = i + 3; j <= end; ++j) {
      if (out[j] >= '0' && out[j] <= '9') {
        n = n * 10 + (out[j] - '0');
      } else {
        modes[n] = out[end] == 'h';
        n = 0;
      }
    }
  }
  return modes;
}

inline bool modeon(std::string_view out, int mode) {
  const auto modes = privatemodes(out);
  const auto it = modes.find(mode);
  return it != modes.end() && it->second;
}

// Any of the modes in which a terminal sends mouse reports: X10 (9), clicks
// (1000), highlight tracking (1001), drags (1002), all motion (1003).
inline bool mousereporting(std::string_view out) {
  for (int m : {9, 1000, 1001, 1002, 1003})
    if (modeon(out, m)) return true;
  return false;
}

inline std::string modesdump(std::string_view out) {
  std::string s;
  for (const auto& [mode, on] : privatemodes(out))
    s += std::to_string(mode) + (on ? " on\n" : " off\n");
  return s;
}

// After every way out: the modes are those of the start, the cursor can be
// seen, and (where the terminal has one) the alternate screen is left with
// the form gone from view.
// The cursor style the program sent last: the xterm form (CSI n SP q) or
// the Linux console's (CSI ? n c); empty when it sent none.
inline std::string lastcursorstyle(std::string_view out) {
  std::string last;
  for (std::size_t i = out.find("\x1b["); i != std::string_view::npos;
       i = out.find("\x1b[", i + 1)) {
    std::size_t end = i + 2;
    const bool linux = end < out.size() && out[end] == '?';
    if (linux) ++end;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    if (!linux && out.substr(end, 2) == " q")
      last = out.substr(i, end + 2 - i);
    else if (linux && end < out.size() && out[end] == 'c')
      last = out.substr(i, end + 1 - i);
  }
  return last;
}

inline void expectrestored(const ptysession& t, const std::string& label, bool altscreen = true) {
  EXPECT_EQ(modediff(t.startmodes(), t.modes()), "") << label;
  // The terminal's own cursor: the style it reported when asked (the
  // emulator's is the blinking block, CSI 1 SP q), else, when the program
  // ended before the answer came, the entry's reset (xterm's Se, CSI 2 SP q).
  const std::string style = lastcursorstyle(t.output());
  EXPECT_TRUE(style.empty() || style == "\x1b[1 q" || style == "\x1b[2 q" || style == "\x1b[?0c")
      << label << ": the cursor is left as " << escapebytes(style);
  EXPECT_TRUE(t.cursor().visible) << label << '\n' << t.dump();
  EXPECT_FALSE(t.altscreen()) << label << '\n' << t.dump();
  if (altscreen) {
    EXPECT_FALSE(t.contains("Operand X")) << label << ": the form stays on the normal screen\n"
                                          << t.dump();
  }
}

}  // namespace quintaro::e2e
