#include "formdb/formfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formdb/recordline.h"

namespace quintaro {
namespace {

// A record in line form, texts as they stand (no escapes), so a row of the
// table states the loaded arguments in one string.
std::string describe(const rec::record& r) {
  return testing::recordline(r, testing::plainstring);
}

struct goodline {
  const char* label;
  std::string line;
  std::string loaded;  // describe() of the record
};

TEST(FormLine, LinesThatLoad) {
  using namespace std::string_literals;
  const goodline cases[] = {
      {"insmode", "insmode", "insmode"},
      {"notopline", "notopline", "notopline"},
      {"lineinpflag", "lineinpflag", "lineinpflag"},
      {"argument-less name ends at '('", "insmode(whatever", "insmode"},
      {"argument-less name ends at ','", "notopline,x y", "notopline"},
      {"argument-less name ends at ']'", "lineinpflag]", "lineinpflag"},
      {"argument-less name ends at ')'", "insmode) ", "insmode"},
      {"actfield", R"(actfield("FirstNo"))", R"(actfield("FirstNo"))"},
      {"value", R"(value("Sum","12.5"))", R"(value("Sum","12.5"))"},
      {"value with empty text", R"(value("Sum",""))", R"(value("Sum",""))"},
      {"field real", R"(field("FirstNo",real,1,12,20))", R"(field("FirstNo",real,1,12,20))"},
      {"field int", R"(field("n",int,0,0,1))", R"(field("n",int,0,0,1))"},
      {"field str", R"(field("s",str,2,3,4))", R"(field("s",str,2,3,4))"},
      {"txtfield", R"(txtfield(1,1,8,"FirstNo"))", R"(txtfield(1,1,8,"FirstNo"))"},
      {"windowsize", "windowsize(12,60)", "windowsize(12,60)"},
      {"windowstart", "windowstart(3,4)", "windowstart(3,4)"},
      {"mycursord", "mycursord(5,6)", "mycursord(5,6)"},
      {"lineinpstate", R"(lineinpstate("abc",7))", R"(lineinpstate("abc",7))"},
      {"screen holding an argument-less record", R"(screen("s",insmode))",
       R"(screen("s",insmode))"},
      {"screen holding a field", R"(screen("s",field("x",int,1,2,3)))",
       R"(screen("s",field("x",int,1,2,3)))"},
      {"screen in screen", R"(screen("a",screen("b",windowsize(1,2))))",
       R"(screen("a",screen("b",windowsize(1,2))))"},
      {"blanks before integers", "windowsize(   5,  -7)", "windowsize(5,-7)"},
      {"smallest and largest integer", "windowsize(-32767,32767)", "windowsize(-32767,32767)"},
      {"leading zeros, minus zero", "windowsize(007,-0)", "windowsize(7,0)"},
      {"many leading zeros", "windowsize(1,000000000000000000000012)", "windowsize(1,12)"},
      {"text after ')' ignored", R"(field("x",int,1,2,3) trailing ),( junk)",
       R"(field("x",int,1,2,3))"},
      {"bytes after ')' ignored", "windowsize(1,2)\x1a\x01\xff"s, "windowsize(1,2)"},
      {"escape \\n", R"(value("a","x\ny"))", "value(\"a\",\"x\ny\")"},
      {"escape \\\\", R"(value("a","x\\y"))", R"(value("a","x\y"))"},
      {"escape \\\"", R"(value("a","x\"y"))", R"(value("a","x"y"))"},
      {"backslash before another character", R"(value("a","\t\q"))", R"(value("a","\t\q"))"},
      {"escaped backslash before n", R"(value("a","\\n"))", R"(value("a","\n"))"},
      {"escaped backslash then escaped quote", R"(value("a","\\\""))", R"(value("a","\""))"},
      {"delimiters inside a string", R"(value("a,b)c","(x],"))", R"(value("a,b)c","(x],"))"},
      {"blanks inside strings", R"(txtfield(0,0,5," a b "))", R"(txtfield(0,0,5," a b "))"},
      {"code page 437 bytes", "txtfield(0,0,3,\"\xC9\xCD\xBB\")"s,
       "txtfield(0,0,3,\"\xC9\xCD\xBB\")"s},
  };
  for (const auto& c : cases) {
    const auto parsed = parseformline(c.line);
    if (const auto* bad = std::get_if<std::string>(&parsed)) {
      ADD_FAILURE() << c.label << ": refused with \"" << *bad << "\"";
      continue;
    }
    EXPECT_EQ(describe(std::get<rec::record>(parsed)), c.loaded) << c.label;
  }
}

struct badline {
  const char* label;
  std::string line;
  std::string reason;  // the whole phrase the parser gives
};

TEST(FormLine, LinesThatDoNotLoad) {
  using namespace std::string_literals;
  const badline cases[] = {
      {"empty line", "", "empty line"},
      {"blank after notopline", "notopline ", "blank after the record name notopline"},
      {"blank after insmode", "insmode ", "blank after the record name insmode"},
      {"blank before the name", " insmode", "blank before the record name insmode"},
      {"wrong case", "Insmode", "unknown record name 'Insmode'"},
      {"unknown name", "form(1,2)", "unknown record name 'form'"},
      {"end-of-file character", "\x1a", "end-of-file character (26) on a line of its own"},
      {"control bytes shown escaped", "a\x01\\b", "unknown record name 'a\\x01\\x5cb'"},
      {"no name", "(1,2)", "expected a record name"},
      {"missing '('", "windowsize", "expected '(' after windowsize"},
      {"']' instead of '('", "windowsize]1,2)", "expected '(' after windowsize"},
      {"blank before '('", "windowsize (1,2)", "blank after the record name windowsize"},
      {"missing ')'", "windowsize(1,2", "expected ')' after the columns"},
      {"too few arguments", "windowsize(1)", "expected ',' after the rows"},
      {"too many arguments", "windowsize(1,2,3)", "expected ')' after the columns"},
      {"blank after an integer", "windowsize(1 ,2)", "expected ',' after the rows"},
      {"blank before ')'", "windowsize(1,2 )", "expected ')' after the columns"},
      {"plus sign", "windowsize(+1,2)", "plus sign before the rows"},
      {"blank after minus", "windowsize(- 1,2)", "blank after the minus sign of the rows"},
      {"minus alone", "windowsize(-,2)", "expected a number for the rows"},
      {"empty integer", "windowsize(,2)", "expected a number for the rows"},
      {"blanks only", "windowsize(   ", "expected a number for the rows"},
      {"32768", "windowsize(32768,1)", "the rows is beyond 32767 in magnitude"},
      {"-32768", "windowsize(1,-32768)", "the columns is beyond 32767 in magnitude"},
      {"many digits", "windowsize(99999999999999999999999,1)",
       "the rows is beyond 32767 in magnitude"},
      {"fraction", "windowsize(1.5,2)", "expected ',' after the rows"},
      {"string for an integer", R"(windowsize("1",2))", "expected a number for the rows"},
      {"blank before a string", R"(actfield( "x"))", "blank before the name"},
      {"unquoted string", "actfield(x)", "expected a string in double quotes for the name"},
      {"unclosed string", R"(actfield("x))", "the name is not closed on its line"},
      {"escaped closing quote", R"(actfield("x\"))", "the name is not closed on its line"},
      {"backslash at line end", R"(actfield("x\)", "the name is not closed on its line"},
      {"missing ')' after string", R"(actfield("x")", "expected ')' after the name"},
      {"blank after a string", R"(value("x" ,"y"))", "expected ',' after the name"},
      {"NUL in a text", "value(\"x\",\"a\0b\")"s, "character 0 in the text"},
      {"NUL in a name", "actfield(\"\0\")"s, "character 0 in the name"},
      {"blank before the type", R"(field("x", real,1,2,3))", "blank before the type"},
      {"blank after the type", R"(field("x",real ,1,2,3))", "blank after the type"},
      {"type in upper case", R"(field("x",REAL,1,2,3))", "expected int, str or real for the type"},
      {"type as string", R"(field("x","real",1,2,3))", "expected int, str or real for the type"},
      {"missing type", R"(field("x",1,2,3))", "expected int, str or real for the type"},
      {"txtfield text missing", "txtfield(1,2,3)", "expected ',' after the length"},
      {"txtfield unclosed", R"(txtfield(1,2,3,"abc")", "expected ')' after the text"},
      {"value with one argument", R"(value("a"))", "expected ',' after the name"},
      {"lineinpstate reversed", R"(lineinpstate(7,"abc"))",
       "expected a string in double quotes for the text"},
      {"screen without record", R"(screen("s"))", "expected ',' after the name"},
      {"screen with empty record", R"(screen("s",))", "expected a record name"},
      {"screen name unquoted", "screen(s,insmode)",
       "expected a string in double quotes for the name"},
      {"nested unknown record", R"(screen("s",bogus))", "unknown record name 'bogus'"},
      {"nested blank after name", R"(screen("s",insmode ))", "blank after the record name insmode"},
      {"nested argument-less with '('", R"(screen("s",insmode()))",
       "expected ')' after the record"},
      {"nested ']'", R"(screen("s",insmode])", "expected ')' after the record"},
      {"nested record unclosed", R"(screen("s",windowsize(1,2))", "expected ')' after the record"},
      {"nested record bad", R"(screen("s",windowsize(1,+2)))", "plus sign before the columns"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseformline(c.line);
    if (const auto* r = std::get_if<rec::record>(&parsed)) {
      ADD_FAILURE() << c.label << ": loaded as " << describe(*r);
      continue;
    }
    EXPECT_EQ(std::get<std::string>(parsed), c.reason) << c.label;
  }
}

std::string nestedscreens(int screens) {
  std::string line;
  for (int i = 0; i < screens; ++i) line += "screen(\"s\",";
  line += "insmode";
  line.append(static_cast<std::size_t>(screens), ')');
  return line;
}

TEST(FormLine, ScreenNestingIsBounded) {
  const auto deepest = parseformline(nestedscreens(maxscreennesting));
  ASSERT_TRUE(std::holds_alternative<rec::record>(deepest));
  int depth = 0;
  const rec::record* r = &std::get<rec::record>(deepest);
  while (const auto* s = std::get_if<rec::screen>(&r->kind)) {
    ASSERT_NE(s->nested, nullptr);
    r = s->nested.get();
    ++depth;
  }
  EXPECT_EQ(depth, maxscreennesting);
  EXPECT_TRUE(std::holds_alternative<rec::insmode>(r->kind));

  const std::string reason = "screen records nested deeper than 64";
  const auto toodeep = parseformline(nestedscreens(maxscreennesting + 1));
  ASSERT_TRUE(std::holds_alternative<std::string>(toodeep));
  EXPECT_EQ(std::get<std::string>(toodeep), reason);

  // Far deeper than any stack would take by recursion.
  const auto absurd = parseformline(nestedscreens(1'000'000));
  ASSERT_TRUE(std::holds_alternative<std::string>(absurd));
  EXPECT_EQ(std::get<std::string>(absurd), reason);
}

// Arbitrary bytes never crash the parser (the sanitizers watch the reads); a
// loaded record is only possible when the line starts with a record name.
TEST(FormLine, ArbitraryBytesAreSafe) {
  std::mt19937 gen(20240229);
  const std::string alphabet = "insmodefieldscrenvaluwtxyzp\"\\(),]- 0123456789\n\x1a";
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> len(0, 60);
  const std::string seeds[] = {"field(\"", "screen(\"a\",", "txtfield(", "windowsize(", "value(\""};
  for (int i = 0; i < 20000; ++i) {
    std::string line = seeds[static_cast<std::size_t>(i) % std::size(seeds)];
    const std::size_t n = len(gen);
    for (std::size_t k = 0; k < n; ++k)
      line += (i % 3 == 0) ? static_cast<char>(byte(gen)) : alphabet[pick(gen)];
    const auto parsed = parseformline(line);
    if (const auto* bad = std::get_if<std::string>(&parsed)) {
      EXPECT_FALSE(bad->empty()) << line;
    }
  }
}

class FormFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quintaro-formfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& content, const char* name = "QUINTARO.FMT") {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  bool load(const std::string& content) {
    failure_.clear();
    path_ = write(content);
    return formfileloader(path_, db_, failure_);
  }

  std::filesystem::path dir_;
  std::string path_;
  formdb db_;
  std::string failure_;
};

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
  ASSERT_EQ(db_.fields().size(), 3u);
  EXPECT_EQ(db_.fields()[0].name, "b");
  EXPECT_EQ(db_.fields()[1].name, "a");
  EXPECT_EQ(db_.fields()[2].name, "c");
  ASSERT_EQ(db_.txtfields().size(), 2u);
  EXPECT_EQ(db_.txtfields()[0].text, "two");
  EXPECT_EQ(db_.txtfields()[1].text, "one");
  // Both windowsize records are kept; the form is sized by the first.
  ASSERT_EQ(db_.windowsizes().size(), 2u);
  EXPECT_EQ(db_.windowsize()->rows, 10);
  EXPECT_EQ(db_.windowsize()->cols, 40);
  EXPECT_EQ(db_.windowsizes()[1].rows, 20);
}

TEST_F(FormFile, DeclaredOnlyKindsLoadAndChangeNothing) {
  const std::string form = "windowsize(5,30)\nfield(\"FirstNo\",real,0,0,10)\n";
  ASSERT_TRUE(load(form + "screen(\"s\",field(\"Ghost\",real,1,1,5))\nwindowstart(3,4)\n"
                          "mycursord(1,2)\nlineinpstate(\"typed\",3)\nlineinpflag\n"))
      << failure_;
  EXPECT_EQ(db_.screens().size(), 1u);
  EXPECT_EQ(db_.windowstarts().size(), 1u);
  EXPECT_EQ(db_.mycursords().size(), 1u);
  EXPECT_EQ(db_.lineinpstates().size(), 1u);
  EXPECT_EQ(db_.lineinpflags(), 1u);
  // The field nested in the screen record is no field of the form.
  ASSERT_EQ(db_.fields().size(), 1u);
  EXPECT_FALSE(db_.fieldof("Ghost"));
  EXPECT_TRUE(db_.txtfields().empty());
  EXPECT_TRUE(db_.values().empty());
  EXPECT_FALSE(db_.activefield());
  EXPECT_FALSE(db_.insmode());
  EXPECT_FALSE(db_.notopline());
  EXPECT_EQ(db_.windowsizes().size(), 1u);
}

TEST_F(FormFile, EngineStateKindsAreTakenAsTheyStand) {
  ASSERT_TRUE(load("insmode\nnotopline\nactfield(\"SecondNo\")\nvalue(\"FirstNo\",\"6\")\n"))
      << failure_;
  EXPECT_TRUE(db_.insmode());
  EXPECT_TRUE(db_.notopline());
  EXPECT_EQ(db_.activefield(), "SecondNo");
  EXPECT_EQ(db_.textof("FirstNo"), "6");
}

struct filecase {
  const char* label;
  std::string content;
  std::string failure;  // after "<path>"; empty when the file loads
  std::size_t records;  // windowsize records recorded either way
};

TEST_F(FormFile, LineStructure) {
  using namespace std::string_literals;
  const std::string w = "windowsize(1,2)";
  const filecase cases[] = {
      {"last line with line feed", w + "\n" + w + "\n", "", 2},
      {"last line without line feed", w + "\n" + w, "", 2},
      {"carriage return and line feed", w + "\r\n" + w + "\r\n", "", 2},
      {"carriage returns dropped everywhere", "win\rdowsize(\r1,2\r)\r\n\r", "", 1},
      {"carriage return does not end a line", w + "\r" + w + "\n", "", 1},
      {"CR before notopline's end is no blank", "notopline\r\n" + w, "", 1},
      {"empty line after the last", w + "\n\n", ":2: empty line", 1},
      {"empty line in the middle", w + "\n\n" + w + "\n", ":2: empty line", 1},
      {"line of a carriage return only", w + "\n\r\n" + w, ":2: empty line", 1},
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
      {"a line feed only", "\n", ":1: empty line", 0},
  };
  for (const auto& c : cases) {
    db_ = formdb{};
    const bool loaded = load(c.content);
    if (c.failure.empty()) {
      EXPECT_TRUE(loaded) << c.label << ": " << failure_;
    } else {
      EXPECT_FALSE(loaded) << c.label;
      EXPECT_EQ(failure_, path_ + c.failure) << c.label;
    }
    EXPECT_EQ(db_.windowsizes().size(), c.records) << c.label;
  }
}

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
    db_ = formdb{};
    const bool loaded = load(c.content);
    if (c.failure.empty()) {
      EXPECT_TRUE(loaded) << c.label << ": " << failure_;
    } else {
      EXPECT_FALSE(loaded) << c.label;
      EXPECT_EQ(failure_, path_ + c.failure) << c.label;
    }
    EXPECT_EQ(db_.windowsizes().size(), 1u) << c.label;
    const std::string first = db_.txtfields().empty() ? "" : db_.txtfields().front().text;
    EXPECT_EQ(first, c.text) << c.label;
  }
}

TEST_F(FormFile, ObserverHearsEachRecordWithItsLine) {
  std::vector<std::pair<std::string, long>> heard;
  path_ = write("windowsize(1,2)\r\ninsmode\ntxtfield(0,0,1,\"\u00B0\")\nbad\n");
  EXPECT_FALSE(formfileloader(path_, db_, failure_, [&](const rec::record& r, long line) {
    heard.emplace_back(describe(r), line);
  }));
  const std::vector<std::pair<std::string, long>> expected = {
      {"windowsize(1,2)", 1}, {"insmode", 2}, {"txtfield(0,0,1,\"\xF8\")", 3}};
  EXPECT_EQ(heard, expected);
}

TEST_F(FormFile, FileThatCannotBeRead) {
  const std::string missing = (dir_ / "NOSUCH.FMT").string();
  EXPECT_FALSE(formfileloader(missing, db_, failure_));
  EXPECT_EQ(failure_, missing + ": No such file or directory");

  const std::string directory = dir_.string();
  EXPECT_FALSE(formfileloader(directory, db_, failure_));
  EXPECT_EQ(failure_, directory + ": Is a directory");

  if (::geteuid() != 0) {  // root reads anything
    const std::string locked = write("insmode\n", "LOCKED.FMT");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_FALSE(formfileloader(locked, db_, failure_));
    EXPECT_EQ(failure_, locked + ": Permission denied");
  }
  EXPECT_FALSE(db_.insmode());
}

TEST_F(FormFile, LineOfMegabytesLoads) {
  const std::string text(3u << 20, 'x');
  ASSERT_TRUE(load("value(\"big\",\"" + text + "\")\n")) << failure_;
  EXPECT_EQ(db_.textof("big")->size(), text.size());
}

TEST_F(FormFile, ManyLinesLoad) {
  std::string content;
  for (int i = 0; i < 100000; ++i)
    content += "txtfield(" + std::to_string(i % 20) + ",0,1,\"t\")\n";
  ASSERT_TRUE(load(content)) << failure_;
  EXPECT_EQ(db_.txtfields().size(), 100000u);
}

TEST_F(FormFile, FileBeyondTheCapFailsAtTheLineItReaches) {
  // Whole lines up to the cap load; the line that crosses it is the bad one.
  const std::string line = "txtfield(0,0,1,\"" + std::string(1000, 'a') + "\")\n";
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
