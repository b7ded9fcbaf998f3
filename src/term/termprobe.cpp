#include "term/termprobe.h"

#include <unistd.h>

#include <string_view>

#include "term/capparams.h"
#include "term/tinfo.h"
#include "text/quoted.h"

namespace quintaro {

bool probeterminal(const char* name, std::string& failure) {
  int result = 0;
  std::string unloaded;
  if (!tinfo::setupterm(name, STDOUT_FILENO, result, unloaded)) {
    if (!unloaded.empty())
      failure = unloaded;
    else if (result == -1)
      failure = "the terminal database cannot be found";
    else
      failure = "terminal type " + quoted(name) + " is unknown or too generic";
    return false;
  }
  // A cursor motion that takes other parameters than the row and column is
  // none the program can use.
  const char* cup = tinfo::tigetstr("cup");
  if (!validcap(cup) || !paramsfit(cup, 2, false)) {
    releaseterminal();
    failure = "terminal type " + quoted(name) + " cannot move the cursor";
    return false;
  }
  return true;
}

void releaseterminal() noexcept {
  tinfo::releaseterminal();
}

bool validcap(const char* s) noexcept {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

std::string capability(const char* name) {
  const char* s = tinfo::tigetstr(name);
  return validcap(s) ? withoutpadding(s) : std::string();
}

std::string withoutpadding(std::string_view cap) {
  // Copied between the delays, not a character at a time: every capability
  // read at start comes through here.
  std::string out;
  out.reserve(cap.size());
  for (;;) {
    const std::size_t at = cap.find("$<");
    const std::size_t close = at == std::string_view::npos ? at : cap.find('>', at);
    if (close == std::string_view::npos) {
      out.append(cap);
      return out;
    }
    out.append(cap.substr(0, at));
    cap.remove_prefix(close + 1);
  }
}

}  // namespace quintaro
