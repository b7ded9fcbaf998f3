/*
 * Writes small form files into a scratch directory, loads them with formfileloader, and checks the
 * resulting database together with the failure text. The fixture's load writes the content and
 * runs the loader; expectload wraps it for table rows, starting from a fresh database and
 * comparing the whole message, which begins with the path. A failed load keeps the records of the
 * lines before the bad one, so the tables count records for both outcomes. Later tests go past the
 * content itself: the observer callback, unreadable paths and the size cap.
 */
#include "formdb/formfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "formdb/formread.h"
#include "formdb/recordline.h"
#include "formdb/records.h"

namespace quintaro {
namespace {

// A record in line form, texts as they stand (no escapes), so a row of the
// table states the loaded arguments in one string.
std::string describe(const rec::record& r) {
  return testing::recordline(r, testing::plainstring);
}

// GoogleTest builds a new fixture object for each test, so db_ starts empty in each; only a test
// that loads several times has to reset it, as expectload does.
class FormFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel apart. With a shared directory, one
    // test's TearDown would delete the files another is still loading.
    dir_ = std::filesystem::temp_directory_path() /
           ("quintaro-formfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Also removes the file whose permissions a test took away, since deleting needs write access to
  // the directory and not to the file.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& content, const char* name = "QUINTARO.FMT") {
    const auto path = dir_ / name;
    // Binary mode keeps CR, LF and NUL bytes as given. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the loader opens the path.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Clears the old failure text but leaves db_ alone; a caller that counts records over several
  // loads must empty db_ first.
  bool load(const std::string& content) {
    failure_.clear();
    path_ = write(content);
    return formfileloader(path_, db_, failure_);
  }
  // Loads `content` into a fresh database: whole when `failure` is empty,
  // else failing with "<path>" and `failure`.
  void expectload(const char* label, const std::string& content, const std::string& failure) {
    db_ = formdb{};
    const bool loaded = load(content);
    if (failure.empty()) {
      EXPECT_TRUE(loaded) << label << ": " << failure_;
    } else {
      EXPECT_FALSE(loaded) << label;
      // The row gives only what follows the path. A failure of ":2: character 0 in the text" is
      // compared as the full path of QUINTARO.FMT followed by those words.
      EXPECT_EQ(failure_, path_ + failure) << label;
    }
  }

  std::filesystem::path dir_;
  // Set by load, or by a test that calls write itself; expected messages are built from it.
  std::string path_;
  formdb db_;
  std::string failure_;
};

// The fields come as b, a, c on rows 0, 2, 1, which is sorted neither by name nor by position, so
// only file order can satisfy the checks. The kinds are interleaved to show that they do not
// disturb one another.
TEST_F(FormFile, KeepsFileOrderWithinEachKind) {
  ASSERT_TRUE(
      load("windowsize(10,40)\n"
           "field(\"b\",real,0,0,5)\n"
           "txtfield(1,0,3,\"two\")\n"
           "field(\"a\",int,2,0,5)\n"
           "txtfield(0,0,3,\"one\")\n"
           "windowsize(20,70)\n"
           "field(\"c\",str,1,6,5)\n"))
      << failure_;
  // The sizes are asserted, not just expected, because the indexing below would run past the end
  // of a shorter list.
  ASSERT_EQ(db_.fields().size(), 3u);
  EXPECT_EQ(db_.fields()[0].name, "b");
  EXPECT_EQ(db_.fields()[1].name, "a");
  EXPECT_EQ(db_.fields()[2].name, "c");
  ASSERT_EQ(db_.txtfields().size(), 2u);
  EXPECT_EQ(db_.txtfields()[0].text, "two");
  EXPECT_EQ(db_.txtfields()[1].text, "one");
  // Both windowsize records are kept; the form is sized by the first.
  ASSERT_EQ(testing::records<rec::windowsize>(db_).size(), 2u);
  EXPECT_EQ(db_.windowsize()->rows, 10);
  EXPECT_EQ(db_.windowsize()->cols, 40);
  EXPECT_EQ(testing::records<rec::windowsize>(db_)[1].rows, 20);
}

TEST_F(FormFile, DeclaredOnlyKindsLoadAndChangeNothing) {
  // The base form has one windowsize and one field, so an extra field or a changed count caused by
  // the appended records would show in the checks below.
  const std::string form = "windowsize(5,30)\nfield(\"FirstNo\",real,0,0,10)\n";
  ASSERT_TRUE(load(form + "screen(\"s\",field(\"Ghost\",real,1,1,5))\nwindowstart(3,4)\n"
                          "mycursord(1,2)\nlineinpstate(\"typed\",3)\nlineinpflag\n"))
      << failure_;
  EXPECT_EQ(testing::records<rec::screen>(db_).size(), 1u);
  EXPECT_EQ(testing::records<rec::windowstart>(db_).size(), 1u);
  EXPECT_EQ(testing::records<rec::mycursord>(db_).size(), 1u);
  EXPECT_EQ(testing::records<rec::lineinpstate>(db_).size(), 1u);
  EXPECT_EQ(testing::records<rec::lineinpflag>(db_).size(), 1u);
  // The field nested in the screen record is no field of the form.
  ASSERT_EQ(db_.fields().size(), 1u);
  EXPECT_FALSE(db_.fieldof("Ghost"));
  EXPECT_TRUE(db_.txtfields().empty());
  EXPECT_TRUE(testing::records<rec::value>(db_).empty());
  EXPECT_FALSE(db_.activefield());
  EXPECT_FALSE(db_.insmode());
  EXPECT_FALSE(db_.notopline());
  EXPECT_EQ(testing::records<rec::windowsize>(db_).size(), 1u);
}

TEST_F(FormFile, EngineStateKindsAreTakenAsTheyStand) {
  // No field record is present, so names in actfield and value load without a matching field.
  ASSERT_TRUE(load("insmode\nnotopline\nactfield(\"SecondNo\")\nvalue(\"FirstNo\",\"6\")\n"))
      << failure_;
  EXPECT_TRUE(db_.insmode());
  EXPECT_TRUE(db_.notopline());
  EXPECT_EQ(db_.activefield(), "SecondNo");
  EXPECT_EQ(db_.textof("FirstNo"), "6");
}

// One row of the LineStructure table. The record count is checked for failing rows too, which
// shows where loading stopped.
struct filecase {
  const char* label;
  std::string content;
  std::string failure;  // after "<path>"; empty when the file loads
  std::size_t records;  // windowsize records recorded either way
};

TEST_F(FormFile, LineStructure) {
  using namespace std::string_literals;
  // Has no line ending of its own, so each row chooses one. The s suffix on some rows keeps the
  // bytes after an embedded NUL, which a plain literal would lose.
  const std::string w = "windowsize(1,2)";
  // Carriage returns vanish before lines are judged. Two records joined by a lone CR become
  // "windowsize(1,2)windowsize(1,2)", and the second is ignored as text after ')', so one record
  // loads. For the same reason "\r\r\r" counts as an empty file and fails, while a single "\n" is
  // one blank line and loads.
  const filecase cases[] = {
      {"last line with line feed", w + "\n" + w + "\n", "", 2},
      {"last line without line feed", w + "\n" + w, "", 2},
      {"carriage return and line feed", w + "\r\n" + w + "\r\n", "", 2},
      {"carriage returns dropped everywhere", "win\rdowsize(\r1,2\r)\r\n\r", "", 1},
      {"carriage return does not end a line", w + "\r" + w + "\n", "", 1},
      {"CR before notopline's end is no blank", "notopline\r\n" + w, "", 1},
      // Blank lines and lines whose first non-blank character is '#' are comments.
      {"empty line after the last", w + "\n\n", "", 1},
      {"empty line in the middle", w + "\n\n" + w + "\n", "", 2},
      {"line of a carriage return only", w + "\n\r\n" + w, "", 2},
      {"line of blanks and tabs", w + "\n  \t \n" + w, "", 2},
      {"comment line", "# a comment\n" + w + "\n  # indented (too)\n" + w, "", 2},
      {"a '#' after a record is ignored as any text there", w + " # note\n", "", 1},
      {"a comment never continues a record", "windowsize(1,\n# 2)\n",
       ":1: expected a number for the columns", 0},
      {"a line numbered after comments", "#\n\n" + w + "\nbad\n", ":4: unknown record name 'bad'",
       1},
      {"final end-of-file character", w + "\n\x1a",
       ":2: end-of-file character (26) on a line of its own", 1},
      {"end-of-file character after ')' is ignored", w + "\x1a", "", 1},
      {"records before a bad line stay, after it none", w + "\n" + w + "\nbad\n" + w + "\n",
       ":3: unknown record name 'bad'", 2},
      {"the line number of the first bad line", w + "\n" + w + "\nwindowsize(1 ,2)\nbad\n",
       ":3: expected ',' after the rows", 2},
      {"NUL in a text fails the line", w + "\nvalue(\"a\",\"x\0y\")\n"s,
       ":2: character 0 in the text", 1},
      {"NUL after the record is ignored", w + "\0\n"s + w, "", 2},
      {"empty file", "", ": the file is empty", 0},
      {"carriage returns only", "\r\r\r", ": the file is empty", 0},
      {"a line feed only", "\n", "", 0},
  };
  for (const auto& c : cases) {
    expectload(c.label, c.content, c.failure);
    // In the row with a good line after "bad" the count is 2, not 3: loading stops at the first
    // bad line.
    EXPECT_EQ(testing::records<rec::windowsize>(db_).size(), c.records) << c.label;
  }
}

// The encoding is decided once for the whole file. The pi in UTF-8 is CF 80; with a stray E3 on a
// later line, nothing is converted and the first text stays as those two bytes. Even bytes after a
// closing ')', which the line parser ignores, count in this decision.
TEST_F(FormFile, EncodingIsUtf8OnlyWhenTheWholeFileIsUtf8BeyondAscii) {
  using namespace std::string_literals;
  struct encodingcase {
    const char* label;
    std::string content;
    std::string text;     // the first txtfield's text as loaded, in code page 437
    std::string failure;  // after "<path>"; empty when the file loads
  };
  const std::string w = "windowsize(1,2)\n";
  const encodingcase cases[] = {
      {"UTF-8 becomes code page 437",
       w + "txtfield(0,0,9,\"\u2500\u03C0\u00B0\u00B2\u00F7\u263A\")", "\xC4\xE3\xF8\xFD\xF6\x01",
       ""},
      {"code page 437 stays as it is", w + "txtfield(0,0,9,\"\xC4\xE3\xF8\xFD\xF6\x01\")",
       "\xC4\xE3\xF8\xFD\xF6\x01", ""},
      {"ASCII only, tab and all", w + "txtfield(0,0,9,\"a\tb~\")", "a\tb~", ""},
      {"one byte that is no UTF-8 makes all of it code page 437",
       w + "txtfield(0,0,9,\"\u03C0\")\ntxtfield(0,0,9,\"\xE3\")", "\xCF\x80", ""},
      {"overlong form is no UTF-8", w + "txtfield(0,0,9,\"\u03C0\xC0\xAF\")", "\xCF\x80\xC0\xAF",
       ""},
      {"surrogate is no UTF-8", w + "txtfield(0,0,9,\"\u03C0\xED\xA0\x80\")",
       "\xCF\x80\xED\xA0\x80", ""},
      {"a cut-off sequence at the end is no UTF-8", w + "txtfield(0,0,9,\"\u03C0\")\xE2\x94",
       "\xCF\x80", ""},
      {"aliases reach the PC's byte", w + "txtfield(0,0,9,\"\u03B2\u03BC\")", "\xE1\xE6", ""},
      {"byte order mark dropped", "\xEF\xBB\xBF" + w + "txtfield(0,0,9,\"\u00B0\")", "\xF8", ""},
      {"byte order mark alone is UTF-8 too", "\xEF\xBB\xBF" + w + "txtfield(0,0,9,\"x\")", "x", ""},
      {"CR LF in UTF-8", "windowsize(1,2)\r\ntxtfield(0,0,9,\"\u00B0\")\r\n", "\xF8", ""},
      {"character without a code page 437 form fails its line",
       w + "txtfield(0,0,9,\"\u00B0\")\ntxtfield(0,0,9,\"\u20AC\")\n" + w, "\xF8",
       ":3: the character U+20AC has no code page 437 form"},
      {"and one beyond the first plane", w + "txtfield(0,0,9,\"\u00B0\U0001F600\")", "",
       ":2: the character U+1F600 has no code page 437 form"},
  };
  for (const auto& c : cases) {
    expectload(c.label, c.content, c.failure);
    // Each row has one windowsize before its texts. The row with U+20AC has another after the bad
    // line, which must not be loaded.
    EXPECT_EQ(testing::records<rec::windowsize>(db_).size(), 1u) << c.label;
    // front() on an empty list is undefined, so no text is shown as an empty string. The U+1F600
    // row needs this, as its only txtfield fails.
    const std::string first = db_.txtfields().empty() ? "" : db_.txtfields().front().text;
    EXPECT_EQ(first, c.text) << c.label;
  }
}

TEST_F(FormFile, ObserverHearsEachRecordWithItsLine) {
  std::vector<std::pair<std::string, long>> heard;
  // The CR LF ending must not shift the line numbers, and the degree sign must reach the observer
  // already converted to F8.
  path_ = write("windowsize(1,2)\r\ninsmode\ntxtfield(0,0,1,\"\u00B0\")\nbad\n");
  EXPECT_FALSE(formfileloader(path_, db_, failure_, [&](const rec::record& r, long line) {
    heard.emplace_back(describe(r), line);
  }));
  const std::vector<std::pair<std::string, long>> expected = {
      {"windowsize(1,2)", 1}, {"insmode", 2}, {"txtfield(0,0,1,\"\xF8\")", 3}};
  // The bad fourth line is not reported to the observer, although the load as a whole returns
  // false.
  EXPECT_EQ(heard, expected);
}

TEST_F(FormFile, FileThatCannotBeRead) {
  const std::string missing = (dir_ / "NOSUCH.FMT").string();
  EXPECT_FALSE(formfileloader(missing, db_, failure_));
  EXPECT_EQ(failure_, missing + ": No such file or directory");

  // On Linux a directory can be opened for reading and only the read itself fails, so this reaches
  // a different error than the missing file does.
  const std::string directory = dir_.string();
  EXPECT_FALSE(formfileloader(directory, db_, failure_));
  EXPECT_EQ(failure_, directory + ": Is a directory");

  if (::geteuid() != 0) {  // root reads anything
    const std::string locked = write("insmode\n", "LOCKED.FMT");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_FALSE(formfileloader(locked, db_, failure_));
    EXPECT_EQ(failure_, locked + ": Permission denied");
  }
  // LOCKED.FMT holds insmode, so a set flag here would mean that its content was loaded after all.
  EXPECT_FALSE(db_.insmode());
}

TEST_F(FormFile, LineOfMegabytesLoads) {
  // 3 MiB in a single text, which leaves the file below the 4 MiB cap.
  const std::string text(3u << 20, 'x');
  ASSERT_TRUE(load("value(\"big\",\"" + text + "\")\n")) << failure_;
  EXPECT_EQ(db_.textof("big")->size(), text.size());
}

TEST_F(FormFile, ManyLinesLoad) {
  std::string content;
  // Lines are 20 or 21 bytes, about 2 MB in all, which stays under the cap. Positions repeat every
  // 20 lines, and the repeats are kept as separate records.
  for (int i = 0; i < 100000; ++i)
    content += "txtfield(" + std::to_string(i % 20) + ",0,1,\"t\")\n";
  ASSERT_TRUE(load(content)) << failure_;
  EXPECT_EQ(db_.txtfields().size(), 100000u);
}

TEST_F(FormFile, FileBeyondTheCapFailsAtTheLineItReaches) {
  // Whole lines up to the cap load; the line that crosses it is the bad one.
  const std::string line = "txtfield(0,0,1,\"" + std::string(1000, 'a') + "\")\n";
  // Each line is 1019 bytes, so a cap of 4194304 bytes holds 4116 whole lines with 100 bytes to
  // spare.
  const std::size_t whole = maxformfilesize / line.size();
  std::string content;
  for (std::size_t i = 0; i <= whole; ++i) content += line;
  EXPECT_FALSE(load(content));
  EXPECT_EQ(failure_, path_ + ":" + std::to_string(whole + 1) + ": the file is larger than 4 MiB");
  EXPECT_EQ(db_.txtfields().size(), whole);
}

TEST_F(FormFile, EndlessDeviceStopsAtTheCap) {
  if (!std::filesystem::exists("/dev/zero")) {
    GTEST_SKIP() << "no /dev/zero";
  }
  EXPECT_FALSE(formfileloader("/dev/zero", db_, failure_));
  EXPECT_EQ(failure_, "/dev/zero:1: the file is larger than 4 MiB");
}

}  // namespace
}  // namespace quintaro
