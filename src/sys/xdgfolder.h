#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quintaro {

// A base folder of the user's: the variable's value (e.g. $XDG_STATE_HOME)
// when it is absolute, else `home` joined with `fallback` (".local/state");
// an unset, empty or relative value is ignored, as XDG asks. None without a
// usable home either. A null pointer stands for an unset variable.
std::optional<std::filesystem::path> xdgfolder(const char* value, const char* home,
                                               std::string_view fallback);

}  // namespace quintaro
