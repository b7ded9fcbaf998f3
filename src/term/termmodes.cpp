#include "term/termmodes.h"

#include <utility>

namespace quintaro {

namespace {

// The families whose terminals take SGR mouse reports, whatever their entry
// says.
bool sgrmouse(std::string_view termname) {
  for (std::string_view family :
       {"xterm", "tmux", "kitty", "foot", "wezterm", "alacritty", "rxvt-unicode", "contour"})
    if (termname.starts_with(family)) return true;
  return false;
}

}  // namespace

termmodes termmodes::choose(const termcaps& caps, std::string_view termname, bool gnuscreen) {
  termmodes m;
  // Cleared before it is left: a terminal that has no alternate screen (GNU
  // screen by default) is left blank with the shell at its top, not with
  // the form around the prompt.
  if (!caps.smcup.empty() || !caps.rmcup.empty())
    m.add(std::string(modename::alternatescreen), caps.smcup, caps.clear + caps.rmcup);
  if (!caps.enacs.empty()) m.add(std::string(modename::linedrawing), caps.enacs, "");
  // The terminal's key strings in its database are those of keypad mode.
  if (!caps.smkx.empty() || !caps.rmkx.empty())
    m.add(std::string(modename::keypad), caps.smkx, caps.rmkx);
  // Clicks on a terminal that reports them; not on the Linux console, whose
  // mouse goes through a daemon that is not read here.
  if (!caps.kmous.empty() && !termname.starts_with("linux") && !gnuscreen) {
    // SGR reports (1006) reach any column and row; X10 only where the
    // terminal knows nothing better.
    if (!caps.xm.empty())
      m.add(std::string(modename::mouse), format(caps.xm, 1), format(caps.xm, 0));
    else if (caps.kmous == "\x1b[<" || sgrmouse(termname))
      m.add(std::string(modename::mouse), "\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l");
    else
      m.add(std::string(modename::mouse), "\x1b[?1000h", "\x1b[?1000l");
  }
  // A paste arrives marked, so that its line feeds and tabs are not keys.
  if (!caps.pasteon.empty()) m.add(std::string(modename::paste), caps.pasteon, caps.pasteoff);
  // The output sets the cursor's visibility and shape as it goes; at the
  // end both are the terminal's own again.
  // cnorm first: xterm's stops the blinking, which the style then sets.
  m.add(std::string(modename::cursor), "", caps.cnorm + caps.defaultcursor);
  m.add(std::string(modename::colours), "", caps.sgr0 + caps.op);
  return m;
}

void termmodes::setoff(std::string_view name, std::string off) {
  for (mode& m : modes_)
    if (m.name == name) m.off = std::move(off);
}

void termmodes::add(std::string name, std::string on, std::string off) {
  modes_.push_back({std::move(name), std::move(on), std::move(off)});
}

std::string termmodes::enter() const {
  std::string out;
  for (const mode& m : modes_) out += m.on;
  return out;
}

std::string termmodes::leave() const {
  std::string out;
  for (auto m = modes_.rbegin(); m != modes_.rend(); ++m) out += m->off;
  return out;
}

}  // namespace quintaro
