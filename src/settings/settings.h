#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's settings: `name = value` lines of quintaro.conf, `#` comments.
namespace quintaro {

struct settings {
  bool history = true;               // history = on|off
  int historysize = 1000;            // history-size = N
  bool restore = true;               // restore = on|off
  std::optional<std::string> theme;  // theme = classic|terminal; unset when not named
};

struct settingsread {
  settings values;
  // One a bad line, "quintaro.conf:LINE: reason"; the line's setting keeps
  // its default.
  std::vector<std::string> warnings;
};

settingsread parsesettings(std::string_view text);

// $XDG_CONFIG_HOME/quintaro/quintaro.conf (~/.config when unset, empty or
// relative). A missing file is every default and no warning; an unreadable
// one is every default and one warning. A null pointer is an unset variable.
settingsread readsettings(const char* xdgconfighome, const char* home);

}  // namespace quintaro
