// The form file loader on arbitrary bytes, UTF-8 or code page 437. The input is the file, read from
// an in-memory file through its /proc path, once as it stands and once behind a long first line
// that puts the input across the loader's 64 KiB read boundary. A slow reference splits the lines
// and parses each one alone; the loader must agree with it on every record recorded and on the one
// line it reports, and every loaded record must read back the same once written out.
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/fieldformats.h"
#include "calc/formulas.h"
#include "errors/runerror.h"
#include "formdb/formdb.h"
#include "formdb/formfile.h"
#include "formdb/formline.h"
#include "formdb/formread.h"
#include "formdb/recordline.h"
#include "formula/formula.h"
#include "fuzzcheck.h"
#include "text/cp437.h"

namespace quintaro {
namespace {

using fuzz::printable;

constexpr std::size_t readchunk = 65536;  // what the loader takes per read

int memfd = -1;
std::string memfdpath;

void writefile(std::string_view content) {
  FUZZ_REQUIRE(::ftruncate(memfd, 0) == 0, "the in-memory file can be emptied");
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n =
        ::pwrite(memfd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    FUZZ_REQUIRE(n > 0, "the in-memory file can be written");
    done += static_cast<std::size_t>(n);
  }
}

// A record in its line form: what a form file holding it would say.
std::string lineof(const rec::record& r) {
  for (const rec::record* p = &r; const auto* s = std::get_if<rec::screen>(&p->kind);
       p = s->nested.get())
    FUZZ_REQUIRE(s->nested != nullptr, "a screen record holds its record");
  return testing::recordline(r, testing::escapedstring);
}

// Every record of the database, kind by kind in stored order.
std::string dump(const formdb& db) {
  std::string out;
  testing::forallrecords(db, [&](const rec::record& r) {
    out += lineof(r);
    out += '\n';
  });
  return out;
}

// A reason is one short line a terminal shows as it stands.
void checkreason(std::string_view reason, std::string_view line) {
  FUZZ_REQUIRE(!reason.empty(), "a refused line has a reason", printable(line));
  for (const char c : reason) {
    const auto u = static_cast<unsigned char>(c);
    FUZZ_REQUIRE(u >= 32 && u < 127, "a reason holds printable ASCII only",
                 printable(reason) + " for " + printable(line));
  }
}

// A loaded record reads back as itself once written in line form.
void checkroundtrip(const rec::record& r) {
  const std::string written = lineof(r);
  const auto again = parseformline(written);
  const auto* back = std::get_if<rec::record>(&again);
  FUZZ_REQUIRE(
      back != nullptr, "a record written out loads again",
      printable(written) + ": " + printable(back ? std::string() : std::get<std::string>(again)));
  FUZZ_REQUIRE(lineof(*back) == written, "a record written out reads back the same",
               printable(written) + " read back as " + printable(lineof(*back)));
}

// The lines of a file as the loader must see them: carriage returns dropped,
// a line ending at each line feed, a last line without one only when it is
// not empty.
std::vector<std::string> linesof(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < content.size()) {
    const std::size_t end = std::min(content.find_first_of("\r\n", from), content.size());
    line.append(content, from, end - from);
    if (end < content.size() && content[end] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    }
    from = end + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The characters of valid UTF-8, by the C library's converter; none for
// anything else.
std::optional<std::u32string> utf32of(std::string_view text) {
  const iconv_t cd = ::iconv_open("UTF-32LE", "UTF-8");
  FUZZ_REQUIRE(cd != reinterpret_cast<iconv_t>(-1), "iconv converts UTF-8");
  std::string in(text);
  std::string out(4 * text.size() + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inleft = in.size(), outleft = out.size();
  const std::size_t done = ::iconv(cd, &inp, &inleft, &outp, &outleft);
  ::iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  std::u32string chars;
  for (const char* p = out.data(); p < outp; p += 4) {
    char32_t c = 0;
    for (int b = 3; b >= 0; --b) c = (c << 8) | static_cast<std::uint8_t>(p[b]);
    chars += c;
  }
  return chars;
}

// A line of a UTF-8 file in code page 437, or the loader's reason.
std::variant<std::string, std::string> tocp437(std::string_view line) {
  const auto chars = utf32of(line);
  FUZZ_REQUIRE(chars.has_value(), "a line of a UTF-8 file is UTF-8");
  std::string out;
  for (char32_t c : *chars) {
    const auto code =
        c < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)) : unicodetocp437(c);
    if (!code) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      return std::variant<std::string, std::string>(
          std::in_place_index<1>,
          "the character " + std::string(name) + " has no code page 437 form");
    }
    out += static_cast<char>(*code);
  }
  return std::variant<std::string, std::string>(std::in_place_index<0>, out);
}

// The formulas of a loaded file: either refused at a place on one of its
// lines, with a reason, or compiled into a program that computes every one.
void checkformulas(formdb& db, const std::vector<std::string>& lines) {
  auto bad = compileformulas(db);
  const bool formulasrefused = bad.has_value();
  if (!bad) bad = compileformats(db);
  if (bad) {
    FUZZ_REQUIRE(bad->line >= 1 && static_cast<std::size_t>(bad->line) <= lines.size(),
                 "a refused formula names a line of the file", std::to_string(bad->line));
    const std::string& line = lines[static_cast<std::size_t>(bad->line - 1)];
    FUZZ_REQUIRE(bad->column >= 1 && static_cast<std::size_t>(bad->column) <= line.size() + 1,
                 "a refused formula names a column of its line",
                 std::to_string(bad->column) + " in " + printable(line));
    checkreason(bad->reason, line);
    FUZZ_REQUIRE(!formulasrefused || db.compiledformulas() == nullptr,
                 "a form whose formulas are refused keeps no program");
    FUZZ_REQUIRE(db.formats() == nullptr, "a refused form keeps no formats");
    return;
  }
  FUZZ_REQUIRE((db.compiledformulas() != nullptr) == !db.formulas().empty(),
               "a form has a program exactly when it has formulas");
  try {
    evaluateformulas(db);
  } catch (const runerror& e) {
    const int n = e.number();
    FUZZ_REQUIRE(n == errors::arithmetic || n == errors::division || n == errors::logarithm,
                 "a formula stops only with an arithmetic error", std::to_string(n));
    return;
  }
  for (const rec::formula& f : db.formulas()) {
    const auto result = db.compiledformulas()->resultof(f.name);
    FUZZ_REQUIRE(result.has_value(), "every formula field has its formula's result",
                 printable(f.name));
    FUZZ_REQUIRE(!*result || !std::isnan(**result), "no formula's result is not-a-number",
                 printable(f.text));
    // A formula that reads no field computes alike on its own.
    auto alone = compileexpression(f.text);
    if (const auto* code = std::get_if<compiledformula>(&alone)) {
      const auto r = runformula(*code);
      FUZZ_REQUIRE(
          r.has_value() == result->has_value() &&
              (!r || std::bit_cast<std::uint64_t>(*r) == std::bit_cast<std::uint64_t>(**result)),
          "a formula without names gives the same on its own", printable(f.text));
    }
  }
}

// Loads `content` and compares the loader with the reference.
void checkload(std::string_view content) {
  writefile(content);
  formdb db;
  std::string failure;
  const bool loaded = formfileloader(memfdpath, db, failure);

  formdb expected;
  std::string expectedfailure;
  const auto chars = utf32of(content);
  const bool utf8 =
      chars && std::any_of(chars->begin(), chars->end(), [](char32_t c) { return c >= 0x80; });
  if (utf8 && content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  auto lines = linesof(content);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (utf8) {
      auto converted = tocp437(lines[i]);
      if (converted.index() == 1) {
        expectedfailure = memfdpath + ":" + std::to_string(i + 1) + ": " + std::get<1>(converted);
        break;
      }
      lines[i] = std::get<0>(converted);
    }
    // Blank lines and those whose first non-blank character is '#' are comments.
    const std::size_t first = lines[i].find_first_not_of(" \t");
    if (first == std::string::npos || lines[i][first] == '#') continue;
    auto parsed = parseformline(lines[i]);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
      checkreason(*reason, lines[i]);
      expectedfailure = memfdpath + ":" + std::to_string(i + 1) + ": " + *reason;
      break;
    }
    checkroundtrip(std::get<rec::record>(parsed));
    expected.add(std::move(std::get<rec::record>(parsed)));
  }
  if (lines.empty()) expectedfailure = memfdpath + ": the file is empty";

  FUZZ_REQUIRE(loaded == expectedfailure.empty(),
               "the loader loads exactly the files whose lines all load",
               "loader says " + printable(loaded ? "loaded" : failure) + ", expected " +
                   printable(expectedfailure.empty() ? "loaded" : expectedfailure));
  if (!loaded) {
    FUZZ_REQUIRE(failure == expectedfailure, "a refused file names its first bad line",
                 "loader: " + printable(failure) + "\nexpected: " + printable(expectedfailure));
  }
  FUZZ_REQUIRE(
      dump(db) == dump(expected), "the loader records the lines before the bad one, in order",
      "loader:\n" + printable(dump(db), 2000) + "\nexpected:\n" + printable(dump(expected), 2000));
  if (loaded) checkformulas(db, lines);
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  using namespace quintaro;
  memfd = ::memfd_create("QUINTARO.FMT", 0);
  FUZZ_REQUIRE(memfd >= 0, "an in-memory file can be made");
  memfdpath = "/proc/self/fd/" + std::to_string(memfd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintaro;
  if (size > maxformfilesize / 2) return -1;  // the size cap has its own unit test
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // One line as it stands, line feeds and all: any bytes are safe.
  const auto whole = parseformline(input);
  if (const auto* r = std::get_if<rec::record>(&whole))
    checkroundtrip(*r);
  else
    checkreason(std::get<std::string>(whole), input);

  checkload(input);

  // For about one input in 128 (64 KiB more to read is slow), the same file
  // behind a long first line; the read boundary falls `into` bytes into it.
  if (std::hash<std::string_view>{}(input) % 128 != 0) return 0;
  const std::size_t into = size == 0 ? 0 : data[size - 1] % (size + 1);
  const std::string head = "txtfield(0,0,1,\"";
  const std::string tail = "\")\n";
  std::string padded = head + std::string(readchunk - into - head.size() - tail.size(), 'x') + tail;
  padded += input;
  checkload(padded);
  return 0;
}
