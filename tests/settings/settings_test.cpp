/*
 * Checks how settings text turns into values and warnings. The first tests hand strings straight
 * to parsesettings. The fixture tests go through readsettings and real files, in a temporary home
 * made for each test and removed after it, with both folders passed in as arguments.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quintaro {
namespace {

namespace fs = std::filesystem;

TEST(Settings, EveryKnownNameIsTakenWithBlanksAndComments) {
  // All four values differ from their defaults (on, 1000, on, no theme), so a line skipped without
  // a warning still fails a check. The lines vary the blanks, the tab and the CRLF ending.
  const auto read = parsesettings(
      "# mine\n\n  history = off\r\nhistory-size=25\n\trestore =off \ntheme = terminal\n");
  EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
  EXPECT_FALSE(read.values.history);
  EXPECT_EQ(read.values.historysize, 25);
  EXPECT_FALSE(read.values.restore);
  EXPECT_EQ(read.values.theme, "terminal");
}

TEST(Settings, ABadLineIsOneWarningAndTheDefault) {
  struct row {
    std::string line, warning;
  };
  // The last row holds a real escape byte. Its warning must spell the byte out as \x1b, so that
  // printing it sends no control sequence to the terminal.
  const row rows[] = {
      {"colour = red", "quintaro.conf:2: unknown setting 'colour'"},
      {"history", "quintaro.conf:2: expected NAME = VALUE"},
      {"history = yes", "quintaro.conf:2: expected on or off for history, not 'yes'"},
      {"history-size = 0",
       "quintaro.conf:2: expected a whole number from 1 to 1000000 for "
       "history-size, not '0'"},
      {"history-size = 12x",
       "quintaro.conf:2: expected a whole number from 1 to 1000000 for "
       "history-size, not '12x'"},
      {"theme = loud", "quintaro.conf:2: expected classic or terminal for theme, not 'loud'"},
      {"restore = \x1b[2J", "quintaro.conf:2: expected on or off for restore, not '\\x1b[2J'"},
  };
  for (const auto& r : rows) {
    const auto read = parsesettings("restore = on\n" + r.line + "\n");
    ASSERT_EQ(read.warnings.size(), 1u) << r.line;
    EXPECT_EQ(read.warnings[0], r.warning);
    EXPECT_TRUE(read.values.history);
    EXPECT_EQ(read.values.historysize, 1000);
    EXPECT_TRUE(read.values.restore);
    EXPECT_FALSE(read.values.theme);
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the name has to be a writable array.
    char name[] = "/tmp/quintaro-settings-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    home_ = name;
    fs::create_directories(home_ / "config" / "quintaro");
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path file() const { return home_ / "config" / "quintaro" / "quintaro.conf"; }
  settingsread read() const { return readsettings((home_ / "config").c_str(), home_.c_str()); }
  fs::path home_;
};

TEST_F(SettingsFile, MissingIsEveryDefaultAndSilent) {
  const auto r = read();
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_TRUE(r.values.history);
}

TEST_F(SettingsFile, ReadFromTheUsersConfigFolderOrHome) {
  // The temporary stream closes at the end of the statement, so the text is on disk before read()
  // opens the file.
  std::ofstream(file()) << "theme = classic\n";
  EXPECT_EQ(read().values.theme, "classic");
  fs::create_directories(home_ / ".config" / "quintaro");
  std::ofstream(home_ / ".config" / "quintaro" / "quintaro.conf") << "history = off\n";
  // Only the file under .config turns history off, so false proves that the fallback to home was
  // taken.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/folder"})
    EXPECT_FALSE(readsettings(unusable, home_.c_str()).values.history)
        << (unusable ? unusable : "");
}

TEST_F(SettingsFile, ADirectoryOrFifoInItsPlaceIsAWarningNeverAWait) {
  fs::create_directory(file());
  EXPECT_EQ(read().warnings.size(), 1u);
  fs::remove(file());
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  const auto r = read();
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], "quintaro.conf: not a regular file");
}

}  // namespace
}  // namespace quintaro
