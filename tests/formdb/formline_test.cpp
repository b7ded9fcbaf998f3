/*
 * Gives single lines to parseformline, which returns a variant holding either the parsed record or
 * the reason for refusal as a string. Two tables cover the grammar: accepted lines are compared by
 * writing the record back as text, refused lines by the complete reason. The remaining tests build
 * their lines in code, one nesting screen records up to and past the limit, the other appending
 * random bytes to valid beginnings. No file or database takes part, so the reasons carry neither
 * path nor line number.
 */
#include "formdb/formline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>

#include "formdb/recordline.h"

namespace quintaro {
namespace {

// A record in line form, texts as they stand (no escapes), so a row of the
// table states the loaded arguments in one string.
std::string describe(const rec::record& r) {
  // plainstring adds quotes but no escapes, so the result is for comparison and need not parse
  // again: a text holding a quote shows it bare.
  return testing::recordline(r, testing::plainstring);
}

// The expected text often differs from the input, because it shows what was stored: escapes are
// resolved, numbers normalized and anything after the closing ')' is gone.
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
      {"format", R"(format("Total","#,##0.00"))", R"(format("Total","#,##0.00"))"},
      {"format with a quoted digit", R"(format("T","\\0 0.0%"))", R"(format("T","\0 0.0%"))"},
      {"const", R"(const("rate","5 / 100"))", R"(const("rate","5 / 100"))"},
      {"notab", R"(notab("Total"))", R"(notab("Total"))"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseformline(c.line);
    // The reason is looked for first because std::get on the wrong alternative throws, which would
    // end the test at this row. Recording the failure and continuing lets the remaining rows run.
    if (const auto* bad = std::get_if<std::string>(&parsed)) {
      ADD_FAILURE() << c.label << ": refused with \"" << *bad << "\"";
      continue;
    }
    EXPECT_EQ(describe(std::get<rec::record>(parsed)), c.loaded) << c.label;
  }
}

// The reason is compared in full, so rewording a parser message means changing the rows that quote
// it.
struct badline {
  const char* label;
  std::string line;
  std::string reason;  // the whole phrase the parser gives
};

TEST(FormLine, LinesThatDoNotLoad) {
  using namespace std::string_literals;
  // The parser reports the first problem it meets from the left. "windowsize(1,2,3)" is therefore
  // not called too long: after the columns it wants ')' and finds a comma. The integer range is
  // symmetric, so -32768 is refused although -32767 loads. In an unknown name, control bytes and
  // backslashes are shown as hex escapes, so byte 01 reads \x01 and a backslash \x5c. A nested
  // record is stricter about what follows it: "insmode(" loads on its own, but inside a screen the
  // enclosing record still needs its ')' at that place.
  const badline cases[] = {
      {"empty line", "", "empty line"},
      {"format without its code", R"(format("T"))", "expected ',' after the name"},
      {"const with a blank before the text", R"(const("k", "1"))", "blank before the expression"},
      {"notab with two names", R"(notab("a","b"))", "expected ')' after the name"},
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
    // The mirror of the check in LinesThatLoad: a row that loads by mistake is reported with the
    // record it produced, and the table goes on.
    if (const auto* r = std::get_if<rec::record>(&parsed)) {
      ADD_FAILURE() << c.label << ": loaded as " << describe(*r);
      continue;
    }
    EXPECT_EQ(std::get<std::string>(parsed), c.reason) << c.label;
  }
}

// Builds a line that is valid apart from its depth: 2 gives screen("s",screen("s",insmode)) and 0
// gives plain insmode. The count must not be negative, since the cast below would turn it into a
// huge length.
std::string nestedscreens(int screens) {
  std::string line;
  for (int i = 0; i < screens; ++i) line += "screen(\"s\",";
  line += "insmode";
  // One ')' for each screen opened; insmode takes none.
  line.append(static_cast<std::size_t>(screens), ')');
  return line;
}

TEST(FormLine, ScreenNestingIsBounded) {
  // The limit itself must still load, so the bound is inclusive.
  const auto deepest = parseformline(nestedscreens(maxscreennesting));
  ASSERT_TRUE(std::holds_alternative<rec::record>(deepest));
  int depth = 0;
  // Points into the record held by deepest, and each step of the walk moves to a record owned by
  // the one before, so deepest must stay alive and unchanged until the walk ends.
  const rec::record* r = &std::get<rec::record>(deepest);
  while (const auto* s = std::get_if<rec::screen>(&r->kind)) {
    // A null nested record would be dereferenced two lines on, so the test has to stop here.
    ASSERT_NE(s->nested, nullptr);
    r = s->nested.get();
    ++depth;
  }
  // Counting the screens shows that no level was dropped or flattened on the way, and the next
  // check that the innermost record survived.
  EXPECT_EQ(depth, maxscreennesting);
  EXPECT_TRUE(std::holds_alternative<rec::insmode>(r->kind));

  // The limit is written out as 64 here while the lines are built from maxscreennesting, so a new
  // limit with a matching message needs this text changed as well.
  const std::string reason = "screen records nested deeper than 64";
  const auto toodeep = parseformline(nestedscreens(maxscreennesting + 1));
  ASSERT_TRUE(std::holds_alternative<std::string>(toodeep));
  EXPECT_EQ(std::get<std::string>(toodeep), reason);

  // Far deeper than any stack would take by recursion.
  const auto absurd = parseformline(nestedscreens(1'000'000));
  // Each screen takes 12 bytes, so this line is about 12 MB. It must give the same reason as a
  // line one level too deep, which means the depth is checked on the way down and not after the
  // nesting has been followed.
  ASSERT_TRUE(std::holds_alternative<std::string>(absurd));
  EXPECT_EQ(std::get<std::string>(absurd), reason);
}

// Arbitrary bytes never crash the parser (the sanitizers watch the reads); a
// loaded record is only possible when the line starts with a record name.
TEST(FormLine, ArbitraryBytesAreSafe) {
  // A fixed seed repeats the same lines on each run with the same standard library, so a failure
  // can be reproduced. The distributions may differ between libraries.
  std::mt19937 gen(20240229);
  // Letters found in record names, plus quotes, delimiters, digits and blanks: random picks from
  // these get further into the grammar than uniform bytes, which mostly fail at once.
  const std::string alphabet = "insmodefieldscrenvaluwtxyzp\"\\(),]- 0123456789\n\x1a";
  // Drawn as int and cast later, because std::uniform_int_distribution is not specified for
  // character types.
  std::uniform_int_distribution<int> byte(0, 255);
  // Both bounds are inclusive, hence the size minus one.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> len(0, 60);
  // Valid beginnings that carry the parser past the record name, in most cases to its arguments.
  const std::string seeds[] = {"field(\"", "screen(\"a\",", "txtfield(", "windowsize(", "value(\""};
  for (int i = 0; i < 20000; ++i) {
    // The seed follows i modulo 5 and the source of bytes i modulo 3; as these share no factor,
    // each seed is combined with both sources.
    std::string line = seeds[static_cast<std::size_t>(i) % std::size(seeds)];
    const std::size_t n = len(gen);
    // Every third line takes any byte value, NUL and those above 127 included; the others draw
    // from the alphabet. A length of 0 leaves the bare seed.
    for (std::size_t k = 0; k < n; ++k)
      line += (i % 3 == 0) ? static_cast<char>(byte(gen)) : alphabet[pick(gen)];
    const auto parsed = parseformline(line);
    // Either outcome is acceptable for random input, so only a refusal is checked, and it must
    // give a reason.
    if (const auto* bad = std::get_if<std::string>(&parsed)) {
      EXPECT_FALSE(bad->empty()) << line;
    }
  }
}

}  // namespace
}  // namespace quintaro
