// No raw control byte reaches the terminal: form texts and field values
// holding bytes 1-31, 127 and 128-159 (forms/controls.fmt, among them an
// Esc that would set the title and clear the screen, a BEL and an SO), and
// control characters typed into a str field, all show as PC glyphs (or
// their stand-ins), never as controls the terminal acts on.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

#include "calcform.h"
#include "cellscan.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

const fs::path controlsform = e2eformsdir / "controls.fmt";

// Form fields of controls.fmt.
constexpr formfield note{"Note", 1, 2, 34};
constexpr formfield preset{"Preset", 5, 2, 10};

// Every control character the terminal delivers to the program as a byte
// (not Ctrl-C, Ctrl-Z, Ctrl-\, which are signals, nor Ctrl-P, which the
// console keeps, nor Tab, Backspace, Enter, Esc, which are keys).
constexpr std::string_view typedcontrols =
    "\x01\x02\x04\x05\x06\x07\x0b\x0c\x0e\x0f\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1d\x1e\x1f";
// A lone C1 byte, and the same as UTF-8 (U+009B): no PC glyph.
constexpr std::string_view typedc1 = "\x9b\xc2\x9b";

std::string glyphsof(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += cp437glyph(static_cast<unsigned char>(b));
  return out;
}

// Problems in the bytes sent to a UTF-8 terminal: malformed UTF-8, and C1
// controls encoded as UTF-8.
std::string utf8problems(std::string_view out) {
  std::string found;
  for (std::size_t i = 0; i < out.size();) {
    auto b = static_cast<unsigned char>(out[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < out.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto cont = static_cast<unsigned char>(out[i + static_cast<std::size_t>(k)]);
      ok = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    if (!ok) {
      found +=
          "malformed at byte " + std::to_string(i) + ": " + escapebytes(out.substr(i, 8)) + '\n';
      ++i;
      continue;
    }
    if (c >= 0x80 && c < 0xA0) found += "C1 control at byte " + std::to_string(i) + '\n';
    i += static_cast<std::size_t>(extra) + 1;
  }
  return found;
}

// What libvterm shows for the letters of the DEC line-drawing set.
const std::u32string linedrawing = U"◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";

struct terminalcase {
  const char* term;
  const char* locale;
  // Control bytes the terminal library itself moves with or switches the
  // line-drawing set with.
  const char* librarycontrols;
};

void PrintTo(const terminalcase& c, std::ostream* out) {
  *out << c.term << ' ' << c.locale;
}

class controlbytes : public ::testing::TestWithParam<terminalcase> {
 protected:
  bool utf8() const { return std::string_view(GetParam().locale).find("UTF-8") != npos; }
  static constexpr auto npos = std::string_view::npos;
};

// screen and the Linux console end each attribute reset (sgr0) with SI, and
// without UTF-8 draw lines between SO and SI.
INSTANTIATE_TEST_SUITE_P(terminals, controlbytes,
                         ::testing::Values(terminalcase{"xterm-256color", "C.UTF-8", "\b\t\n\r"},
                                           terminalcase{"xterm-256color", "C", "\b\t\n\r"},
                                           terminalcase{"screen-256color", "C.UTF-8",
                                                        "\b\t\n\r\x0f"},
                                           terminalcase{"linux", "C.UTF-8", "\b\t\n\r\x0f"},
                                           terminalcase{"linux", "C", "\b\t\n\r\x0e\x0f"}),
                         [](const ::testing::TestParamInfo<terminalcase>& param) {
                           std::string name;
                           for (const char* p = param.param.term; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
                           return name +
                                  (std::string_view(param.param.locale) == "C" ? "_C" : "_UTF8");
                         });

TEST_P(controlbytes, NeverReachTheTerminalFromTextsOrTypedKeys) {
  scratchdir dir(controlsform);
  launch how = calculator(dir, GetParam().term, GetParam().locale);
  ptysession t(formsized(how, 6, 40));
  ASSERT_TRUE(t.waituntil([&] { return t.contains("leak") && cursorat(t, note.cell()); }, patience))
      << t.dump();

  t.send(typedcontrols);
  t.send(typedc1);
  // In UTF-8 the C1 byte and U+009B are dropped; in the C locale the byte
  // 155 is the PC's cent sign, U+009B two bytes of their own.
  const int typed = static_cast<int>(typedcontrols.size()) + (utf8() ? 0 : 3);
  ASSERT_TRUE(t.waituntil([&] { return cursorat(t, note.cell(typed)); }, patience)) << t.dump();
  ASSERT_TRUE(t.waitquiet(milliseconds(30), patience));

  if (utf8()) {
    struct textat {
      const char* what;
      int row, col;
      std::string text;
    };
    std::string low;
    for (int b = 1; b < 32; ++b)
      if (b != 13) low += cp437glyph(static_cast<unsigned char>(b));
    std::string high;
    for (int b = 0x80; b < 0xA0; ++b) high += cp437glyph(static_cast<unsigned char>(b));
    const textat texts[] = {
        {"bytes 1-31", 1, 2, low},
        {"Esc, BEL and SO", 3, 2, glyphsof("\x1b]0;leak\x07\x1b[2J\x1b(0q\x0e")},
        {"bytes 128-159", 4, 2, high},
        {"bytes 127 and 255", 5, 2, "⌂\u00A0"},
        {"typed controls", note.cell().row, note.cell().col, glyphsof(typedcontrols)},
        {"stored value", preset.cell().row, preset.cell().col,
         glyphsof("\x01\x07\x1b\x0e\x0f\x9b\x7f")},
    };
    for (const auto& x : texts) {
      auto at = t.find(x.text);
      EXPECT_TRUE(at && at->row == x.row && at->col == x.col)
          << x.what << ": '" << x.text << "' is not at " << x.row << ',' << x.col << '\n'
          << t.dump();
    }
    EXPECT_EQ(utf8problems(t.output()), "") << t.dump();
    // In UTF-8 no line-drawing set is used: an SI is part of an sgr0.
    std::size_t si = 0, sgr0 = 0;
    for (std::size_t i = t.output().find('\x0f'); i != npos; i = t.output().find('\x0f', i + 1)) {
      ++si;
      if (i >= 3 && t.output().compare(i - 3, 3, "\x1b[m") == 0) ++sgr0;
    }
    EXPECT_EQ(si, sgr0) << "an SI of no attribute reset\n" << t.dump();
  } else {
    EXPECT_EQ(foreigncells(t, linedrawing), "") << t.dump();
    // Every byte typed shows as a character of its own.
    std::string shown = fieldshown(t, note);
    int cells = 0;
    for (int i = 0; i < typed; ++i) {
      position p = note.cell(i);
      if (t.cellat(p.row, p.col).ch() != U' ') ++cells;
    }
    EXPECT_EQ(cells, typed) << shown << '\n' << t.dump();
    std::size_t high = npos;
    for (std::size_t i = 0; i < t.output().size() && high == npos; ++i)
      if (static_cast<unsigned char>(t.output()[i]) >= 0x80) high = i;
    EXPECT_EQ(high, npos) << "a byte above 127 went to a terminal without UTF-8: "
                          << escapebytes(t.output().substr(high == npos ? 0 : high, 16));
  }

  EXPECT_EQ(t.title(), "") << "an Esc from a form text set the title";
  EXPECT_EQ(t.bells(), 0) << t.dump();
  EXPECT_EQ(strangecontrols(t, GetParam().librarycontrols), "") << t.dump();
  auto foreign = foreignescapes(t.output());
  EXPECT_TRUE(foreign.empty()) << "escape sequences no terminal library sends: "
                               << ::testing::PrintToString(foreign);
  EXPECT_TRUE(t.contains("leak")) << "the screen was cleared by a form text\n" << t.dump();

  t.send("\x1b");
  auto st = t.waitexit(escbound);
  ASSERT_TRUE(st) << t.dump();
  EXPECT_EQ(st->shellstatus(), 0) << t.dump();
}

}  // namespace
}  // namespace quintaro::e2e
