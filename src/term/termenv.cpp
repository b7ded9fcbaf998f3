#include "term/termenv.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quintaro {

namespace {

bool setandnotempty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

termenv readtermenv() {
  termenv env;
  // Only the character set: numbers, for one, read and print the same in
  // every locale.
  std::setlocale(LC_CTYPE, "");
  env.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  env.nocolour = setandnotempty("NO_COLOR");
  // GNU screen says so in STY. TMUX beside it is set for a tmux inside
  // screen and for a screen inside a tmux pane alike.
  env.gnuscreen = setandnotempty("STY");
  env.tmux = std::getenv("TMUX") != nullptr;
  return env;
}

void dropcolours(termcaps& caps) noexcept {
  for (std::string* cap : {&caps.setaf, &caps.setab, &caps.setf, &caps.setb, &caps.op})
    cap->clear();
  caps.colours = caps.pairs = 0;
}

termtheme choosetheme(std::optional<std::string_view> named, const termenv& env) noexcept {
  if (named) return *named == "terminal" ? termtheme::terminal : termtheme::classic;
  return env.nocolour ? termtheme::terminal : termtheme::classic;
}

bool clipboardpasses(const termenv& env) noexcept {
  return !env.gnuscreen || env.tmux;
}

}  // namespace quintaro
