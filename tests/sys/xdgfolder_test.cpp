/*
 * Checks how a base folder is chosen: an absolute value wins, otherwise the fallback is joined to
 * home, and with neither usable there is no folder.
 */
#include "sys/xdgfolder.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

TEST(XdgFolder, AnAbsoluteValueElseHomeWithTheFallback) {
  struct row {
    const char* value;
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  const row rows[] = {
      {"/x/state", "/home/u", "/x/state"},     {nullptr, "/home/u", "/home/u/.local/state"},
      {"", "/home/u", "/home/u/.local/state"}, {"relative", "/home/u", "/home/u/.local/state"},
      {nullptr, nullptr, std::nullopt},        {"", "", std::nullopt},
  };
  // Null pointers are printed as "(unset)", since streaming a null char pointer is undefined.
  for (const auto& r : rows)
    EXPECT_EQ(xdgfolder(r.value, r.home, ".local/state"), r.folder)
        << (r.value ? r.value : "(unset)") << " " << (r.home ? r.home : "(unset)");
}

}  // namespace
}  // namespace quintaro
