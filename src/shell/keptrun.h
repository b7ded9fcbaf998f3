#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "shell/formkeeper.h"

namespace quintaro {

// The user's settings (quintaro.conf); each bad line adds one warning.
settings usersettings(std::vector<std::string>& warnings);

// The keeper of a run of the form `file`, as the environment
// ($XDG_STATE_HOME, $HOME) and the user's settings say.
formkeeper keeperfor(const std::string& file, bool fresh, const settings& s);

// --history: what goes to standard output, or a line for standard error and
// the exit status.
struct historyreply {
  int status = 0;
  std::string out;
  std::string error;
};
// The records of the form `file` (every form's without one), one a line,
// tab-separated or JSON; with `clear` they are forgotten instead.
historyreply historycommand(const std::optional<std::string>& file, bool json, bool clear,
                            std::vector<std::string>& warnings);

}  // namespace quintaro
