/*
 * Runs loadform on small form files, some complete and some lacking a part, and checks the result
 * together with the reason given for a refusal.
 */
#include "shell/loadform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quintaro {
namespace {

TEST(LoadForm, ReasonsForNotStarting) {
  const auto dir = std::filesystem::temp_directory_path() / "quintaro-loadform-test";
  std::filesystem::create_directories(dir);
  // The columns count from 1 in the file's line: in formula("A","B + 1") the B is character 14,
  // and in "2 * A" the A is four further on, at 18.
  struct row {
    const char* content;  // nullptr: no file
    const char* reason;
  } rows[] = {
      {nullptr, "No such file or directory"},
      {"field(\"A\",str,0,0,3)\n", "no windowsize record"},
      {"windowsize(3,20)\ntxtfield(0,0,2,\"hi\")\n", "no field record"},
      {"windowsize(3,20)\nfield(\"A\",str,0,0,3)\n", nullptr},
      // A formula refused names its line and the column inside its text.
      {"windowsize(3,20)\nformula(\"A\",\"B + 1\")\nfield(\"A\",str,0,0,3)\n",
       "QUINTARO.FMT:2:14: unknown name B"},
      {"windowsize(3,20)\nformula(\"A\",\"2 * A\")\nfield(\"A\",str,0,0,3)\n",
       "QUINTARO.FMT:2:18: the formula depends on itself: A -> A"},
      {"windowsize(3,20)\nformula(\"A\",\"2 * pi\")\nfield(\"A\",str,0,0,3)\n", nullptr},
  };
  for (const auto& r : rows) {
    const auto path = (dir / "QUINTARO.FMT").string();
    // Clears the previous row's file, so that a row without content really finds none.
    std::filesystem::remove(path);
    if (r.content) std::ofstream(path) << r.content;
    formdb db;
    std::string failure;
    const bool loaded = loadform(path, db, failure);
    EXPECT_EQ(loaded, r.reason == nullptr) << failure;
    if (r.reason) {
      EXPECT_NE(failure.find(r.reason), std::string::npos) << failure;
      // The reason must fit on one line.
      EXPECT_EQ(failure.find('\n'), std::string::npos) << "one line";
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quintaro
