/*
 * Tries the variable's value, then `home`; an empty value is no absolute path, so it falls through
 * just as a null one does.
 */
#include "sys/xdgfolder.h"

namespace quintaro {

std::optional<std::filesystem::path> xdgfolder(const char* value, const char* home,
                                               std::string_view fallback) {
  namespace fs = std::filesystem;
  if (value != nullptr && fs::path(value).is_absolute()) return fs::path(value);
  if (home != nullptr && *home != '\0') return fs::path(home) / fallback;
  return std::nullopt;
}

}  // namespace quintaro
