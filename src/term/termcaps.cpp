#include "term/termcaps.h"

#define NCURSES_NOMACROS 1

#include <charconv>
#include <utility>

#include "term/capparams.h"
#include "term/termprobe.h"
#include "term/tinfo.h"

namespace quintaro {

namespace {

int number(const char* name, int otherwise) {
  const int n = tinfo::tigetnum(name);
  return n > 0 ? n : otherwise;
}

bool flag(const char* name) {
  return tinfo::tigetflag(name) > 0;
}

char* putbytes(char* at, const std::string& s) {
  for (const char c : s) *at++ = c;
  return at;
}

// The decimal digits of `v`, not negative.
char* putnumber(char* at, int v) {
  char digits[12];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (first != digits + sizeof digits) *at++ = *first++;
  return at;
}

}  // namespace

std::string format(const std::string& cap, int p1) {
  if (cap.empty()) return {};
  const char* s = tinfo::tiparm(cap.c_str(), p1);
  return s == nullptr ? std::string() : withoutpadding(s);
}

std::string format(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  const char* s = tinfo::tiparm(cap.c_str(), p1, p2);
  return s == nullptr ? std::string() : withoutpadding(s);
}

std::string format(const std::string& cap, const std::string& p1, const std::string& p2) {
  if (cap.empty()) return {};
  const char* s = tinfo::tiparm(cap.c_str(), p1.c_str(), p2.c_str());
  return s == nullptr ? std::string() : withoutpadding(s);
}

namespace {

// Families whose terminals take bracketed paste and the clipboard sequence
// even where an older entry does not say so. rxvt takes only the paste;
// GNU screen and the Linux console neither.
bool pasteandclipboard(std::string_view termname) {
  for (std::string_view family : {"xterm", "tmux", "alacritty", "foot", "wezterm", "contour"})
    if (termname.starts_with(family)) return true;
  return termname == "st" || termname.starts_with("st-");
}

// Families whose terminals take the cursor style sequence (DECSCUSR) even
// where the entry has no Ss: those above, rxvt-unicode and kitty. GNU
// screen, plain rxvt and the VT terminals do not.
bool cursorstyle(std::string_view termname) {
  return pasteandclipboard(termname) || termname.starts_with("rxvt-unicode") ||
         termname.starts_with("kitty");
}

}  // namespace

paramcap::paramcap(std::string cap) : cap_(std::move(cap)) {
  constexpr auto none = std::string_view::npos;
  std::string_view rest = cap_;
  std::size_t at = rest.find('%');
  if (at == none) return;
  prefix_ = rest.substr(0, at);
  rest.remove_prefix(at);
  if (rest.starts_with("%i")) {
    increment_ = 1;
    rest.remove_prefix(2);
  }
  if (!rest.starts_with("%p1%d")) return;
  rest.remove_prefix(5);
  at = rest.find('%');
  if (at != none) {
    middle_ = rest.substr(0, at);
    rest.remove_prefix(at);
    if (!rest.starts_with("%p2%d")) return;
    rest.remove_prefix(5);
    if (rest.find('%') != none) return;
    twoparams_ = true;
  }
  suffix_ = rest;
  fixed_ = prefix_.size() + middle_.size() + suffix_.size();
  plain_ = true;
}

void paramcap::append(std::string& out, int p1, int p2) const {
  if (cap_.empty()) return;
  if (!plain_) {
    // tiparm takes as many parameters as the string uses.
    out += format(cap_, p1, p2);
    return;
  }
  const int n1 = p1 + increment_;
  const int n2 = p2 + increment_;
  char buf[64];
  const std::size_t n = size(p1, p2);
  if (n1 < 0 || n2 < 0 || n > sizeof buf) {
    // A sign, or a long string: rare enough for one piece at a time.
    char digits[12];
    out += prefix_;
    auto r = std::to_chars(digits, digits + sizeof digits, n1);
    out.append(digits, r.ptr);
    if (twoparams_) {
      out += middle_;
      r = std::to_chars(digits, digits + sizeof digits, n2);
      out.append(digits, r.ptr);
    }
    out += suffix_;
    return;
  }
  // Filled in on the stack and added at once: every cursor move comes here.
  char* p = putbytes(buf, prefix_);
  p = putnumber(p, n1);
  if (twoparams_) {
    p = putbytes(p, middle_);
    p = putnumber(p, n2);
  }
  putbytes(p, suffix_);
  out.append(buf, n);
}

std::size_t paramcap::expandedsize(int p1, int p2) const {
  if (cap_.empty()) return 0;
  return format(cap_, p1, p2).size();
}

termcaps termcaps::load(std::string_view termname) {
  termcaps t;
  for (auto [field, name] : {
           std::pair{&t.cup, "cup"},
           {&t.hpa, "hpa"},
           {&t.vpa, "vpa"},
           {&t.cuf, "cuf"},
           {&t.cub, "cub"},
           {&t.cud, "cud"},
           {&t.cuu, "cuu"},
           {&t.cuf1, "cuf1"},
           {&t.cub1, "cub1"},
           {&t.cuu1, "cuu1"},
           {&t.cr, "cr"},
           {&t.clear, "clear"},
           {&t.ed, "ed"},
           {&t.sgr0, "sgr0"},
           {&t.bold, "bold"},
           {&t.blink, "blink"},
           {&t.rev, "rev"},
           {&t.smul, "smul"},
           {&t.setaf, "setaf"},
           {&t.setab, "setab"},
           {&t.setf, "setf"},
           {&t.setb, "setb"},
           {&t.op, "op"},
           {&t.smacs, "smacs"},
           {&t.rmacs, "rmacs"},
           {&t.enacs, "enacs"},
           {&t.acsc, "acsc"},
           {&t.civis, "civis"},
           {&t.cnorm, "cnorm"},
           {&t.smcup, "smcup"},
           {&t.rmcup, "rmcup"},
           {&t.smkx, "smkx"},
           {&t.rmkx, "rmkx"},
           {&t.bel, "bel"},
           {&t.smam, "smam"},
           {&t.rmam, "rmam"},
           {&t.kmous, "kmous"},
           {&t.xm, "XM"},
           {&t.pasteon, "BE"},
           {&t.pasteoff, "BD"},
           {&t.clipboard, "Ms"},
       })
    *field = capability(name);
  // Parameters other than those the program passes: refused, never expanded.
  for (auto [field, count] : {std::pair{&t.cup, 2},
                              {&t.hpa, 1},
                              {&t.vpa, 1},
                              {&t.cuf, 1},
                              {&t.cub, 1},
                              {&t.cud, 1},
                              {&t.cuu, 1},
                              {&t.setaf, 1},
                              {&t.setab, 1},
                              {&t.setf, 1},
                              {&t.setb, 1},
                              {&t.xm, 1}})
    if (!paramsfit(*field, count, false)) field->clear();
  if (!paramsfit(t.clipboard, 2, true)) t.clipboard.clear();
  t.am = flag("am");
  t.xenl = flag("xenl");
  t.msgr = flag("msgr");
  t.colours = number("colors", 0);
  t.pairs = number("pairs", 0);
  t.lines = number("lines", 24);
  t.cols = number("cols", 80);
  if (t.bel.empty()) t.bel = "\a";
  const bool both = pasteandclipboard(termname);
  if (t.pasteon.empty() && (both || termname.starts_with("rxvt"))) {
    t.pasteon = "\x1b[?2004h";
    t.pasteoff = "\x1b[?2004l";
  }
  if (t.clipboard.empty() && both) t.clipboard = "\x1b]52;%p1%s;%p2%s\a";

  std::string ss = capability("Ss");
  if (!paramsfit(ss, 1, false)) ss.clear();
  if (ss.empty() && cursorstyle(termname)) ss = "\x1b[%p1%d q";
  if (!ss.empty()) {
    t.blockcursor = format(ss, 1);
    t.linecursor = format(ss, 3);
    // The terminal's own reset where the entry has one; else DECSCUSR's 0,
    // which most terminals take as the style the user chose.
    const std::string se = capability("Se");
    t.defaultcursor = se.empty() ? format(ss, 0) : se;
    t.decscusr = format(ss, 4) == "\x1b[4 q";
  } else if (termname.starts_with("linux")) {
    // Its cursor sizes: 0 its default, 2 underline, 6 full block.
    t.blockcursor = "\x1b[?6c";
    t.linecursor = "\x1b[?2c";
    t.defaultcursor = "\x1b[?0c";
  }
  return t;
}

}  // namespace quintaro
