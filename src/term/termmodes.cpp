#include "term/termmodes.h"

namespace quintaro {

termmodes termmodes::choose(const termcaps& caps, std::string_view termname, bool gnuscreen) {
  termmodes m;
  if (!caps.smcup.empty() || !caps.rmcup.empty())
    m.add(std::string(modename::alternatescreen), caps.smcup, caps.rmcup);
  if (!caps.enacs.empty()) m.add(std::string(modename::linedrawing), caps.enacs, "");
  // The terminal's key strings in its database are those of keypad mode.
  if (!caps.smkx.empty() || !caps.rmkx.empty())
    m.add(std::string(modename::keypad), caps.smkx, caps.rmkx);
  // Clicks on a terminal that reports them; not on the Linux console, whose
  // mouse goes through a daemon that is not read here.
  if (!caps.kmous.empty() && !termname.starts_with("linux") && !gnuscreen) {
    if (!caps.xm.empty())
      m.add(std::string(modename::mouse), format(caps.xm, 1), format(caps.xm, 0));
    else if (caps.kmous == "\x1b[<")
      m.add(std::string(modename::mouse), "\x1b[?1006;1000h", "\x1b[?1006;1000l");
    else
      m.add(std::string(modename::mouse), "\x1b[?1000h", "\x1b[?1000l");
  }
  // A paste arrives marked, so that its line feeds and tabs are not keys.
  if (!caps.pasteon.empty()) m.add(std::string(modename::paste), caps.pasteon, caps.pasteoff);
  // The output sets the cursor's visibility and shape as it goes; at the
  // end both are the terminal's own again.
  m.add(std::string(modename::cursor), "", caps.defaultcursor + caps.cnorm);
  m.add(std::string(modename::colours), "", caps.sgr0 + caps.op);
  return m;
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
