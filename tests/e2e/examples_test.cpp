// The example forms of formula fields (forms/examples) through the real
// program: operands typed, the exact texts of the results read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "calcform.h"
#include "harness.h"

namespace quintaro::e2e {
namespace {

// As the README starts them: `quintaro forms/examples/NAME.FMT` from the
// source folder, in a terminal of 80x24, which each fits.
launch examplerun(const std::string& form) {
  launch how;
  how.program = QUINTARO_BINARY;
  how.workdir = QUINTARO_SOURCE_DIR;
  how.args = {"forms/examples/" + form};
  how.env = terminalenv();
  how.rows = 24;
  return how;
}

// A result field by its place in the form (row and column inside the frame).
struct shownresult {
  int row, col;
  const char* text;
  int length = 23;
};

struct example {
  const char* form;
  const char* typed;  // keys from the first field on
  std::vector<shownresult> results;
};

// The form's top left corner: where its frame starts.
std::optional<position> origin(const ptysession& t) {
  return t.find("\u250C");
}

// The cells of the field at (row, col), in UTF-8, blanks around removed: a
// formatted number stands at the right.
std::string fieldat(const ptysession& t, position o, int row, int col, int length = 23) {
  std::string out;
  for (int c = 0; c < length; ++c) {
    const cell k = t.cellat(o.row + 1 + row, o.col + 1 + col + c);
    for (char32_t ch : k.chars) {
      if (ch < 0x80) {
        out += static_cast<char>(ch);
      } else {  // the degree sign and the box lines: two or three bytes
        if (ch < 0x800) {
          out += static_cast<char>(0xC0 | (ch >> 6));
        } else {
          out += static_cast<char>(0xE0 | (ch >> 12));
          out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
  return out;
}

std::string mismatches(const ptysession& t, const example& e) {
  const auto o = origin(t);
  if (!o) return "no form on the screen";
  std::string out;
  for (const shownresult& r : e.results) {
    const std::string shown = fieldat(t, *o, r.row, r.col, r.length);
    if (shown != r.text)
      out += std::to_string(r.row) + "," + std::to_string(r.col) + " shows '" + shown + "', not '" +
             r.text + "'\n";
  }
  return out;
}

const example examples[] = {
    // 10000 at 5 % over 2 years: 24 payments of 438.71, in cents.
    {"LOAN.FMT",
     "10000\t5\t2",
     {{7, 20, "24"}, {8, 20, "438.71"}, {9, 20, "10,529.04"}, {10, 20, "529.04"}}},
    // No interest: the principal over the months, with no division by zero,
    // and no interest paid.
    {"LOAN.FMT",
     "200000\t0\t30",
     {{7, 20, "360"}, {8, 20, "555.56"}, {9, 20, "200,000.00"}, {10, 20, "0.00"}}},
    // Without a rate yet: no result, blank cells.
    {"LOAN.FMT", "200000\t\t30", {{7, 20, "360"}, {8, 20, ""}, {9, 20, ""}, {10, 20, ""}}},
    {"OHM.FMT",
     "12\t48\t\t\t0.5\t8",
     {{5, 20, "0.25"}, {6, 20, "3"}, {11, 20, "4"}, {12, 20, "2"}}},
    {"TRIANGLE.FMT",
     "3\t4",
     {{5, 20, "5"}, {6, 20, "36.869897646"}, {7, 20, "53.130102354"}, {8, 20, "6"}, {9, 20, "12"}}},
    {"TRIANGLE.FMT", "3\t0", {{5, 20, "3"}, {6, 20, ""}, {7, 20, ""}, {8, 20, "0"}, {9, 20, "6"}}},
    {"UNITS.FMT", "", {{4, 20, ""}, {5, 20, ""}, {7, 20, ""}}},
    {"UNITS.FMT",
     "100\t\t\t-40\t\t42.195\t\t1\t\t12",
     {{4, 20, "212.0 \u00b0F"},
      {5, 20, "373.15 K"},
      {7, 20, "-40.0 \u00b0C"},
      {11, 20, "26.219 mi"},
      {13, 20, "3.281 ft"},
      {15, 20, "30.48 cm"}}},
    // Tab walks the two columns of spending row by row and passes over the
    // results; a sum over the range, a count, a share and a verdict in words.
    {"BUDGET.FMT",
     "950\t130\t420.5\t\t\t2500",
     {{6, 14, "1,500.50", 12},
      {6, 45, "3", 12},
      {7, 14, "999.50", 12},
      {7, 45, "63.3%", 12},
      {9, 14, "Within budget, 999.50 left", 47}}},
    {"BUDGET.FMT", "950", {{6, 14, "950.00", 12}, {7, 14, "", 12}, {9, 14, "Type the income", 47}}},
};

TEST(examples, EachFormComputesFromTypedOperands) {
  for (const example& e : examples) {
    ptysession t(examplerun(e.form));
    ASSERT_TRUE(t.waituntil([&] { return origin(t).has_value(); }, patience)) << e.form << '\n'
                                                                              << t.dump();
    t.send(e.typed);
    EXPECT_TRUE(t.waituntil([&] { return mismatches(t, e).empty(); }, patience))
        << e.form << '\n'
        << mismatches(t, e) << t.dump();
    t.send("\x1b");
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << e.form << '\n' << t.dump();
    EXPECT_EQ(st->shellstatus(), 0) << e.form << '\n' << t.dump();
  }
}

// A result follows its operand, and Enter on it stores it into Memory.
TEST(examples, ResultsFollowEveryKeystrokeAndEnterStoresOne) {
  ptysession t(examplerun("LOAN.FMT"));
  ASSERT_TRUE(t.waituntil([&] { return origin(t).has_value(); }, patience)) << t.dump();
  const example before = {"LOAN.FMT", "", {{7, 20, ""}, {8, 20, ""}}};
  EXPECT_TRUE(t.waituntil([&] { return mismatches(t, before).empty(); }, patience))
      << mismatches(t, before) << t.dump();
  t.send("1200\t12\t1");
  const example typed = {"LOAN.FMT", "", {{7, 20, "12"}, {8, 20, "106.62"}}};
  EXPECT_TRUE(t.waituntil([&] { return mismatches(t, typed).empty(); }, patience))
      << mismatches(t, typed) << t.dump();
  t.send("0");  // 10 years
  const example longer = {"LOAN.FMT", "", {{7, 20, "120"}, {8, 20, "17.22"}}};
  EXPECT_TRUE(t.waituntil([&] { return mismatches(t, longer).empty(); }, patience))
      << mismatches(t, longer) << t.dump();
  t.send("\t\t\r");  // Enter on the monthly payment
  const example stored = {"LOAN.FMT", "", {{12, 20, "17.22"}}};
  EXPECT_TRUE(t.waituntil([&] { return mismatches(t, stored).empty(); }, patience))
      << mismatches(t, stored) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// Enter on a result that shows nothing (no rate yet) stores nothing and rings.
TEST(examples, EnterOnABlankResultRingsAndStoresNothing) {
  ptysession t(examplerun("LOAN.FMT"));
  ASSERT_TRUE(t.waituntil([&] { return origin(t).has_value(); }, patience)) << t.dump();
  t.send("1000\t\t12\t\t");
  const example blank = {"LOAN.FMT", "", {{7, 20, "144"}, {8, 20, ""}, {12, 20, "0"}}};
  ASSERT_TRUE(t.waituntil([&] { return mismatches(t, blank).empty(); }, patience))
      << mismatches(t, blank) << t.dump();
  const int bells = t.bells();
  t.send("\r");
  EXPECT_TRUE(t.waituntil([&] { return t.bells() > bells; }, patience)) << t.dump();
  EXPECT_EQ(mismatches(t, blank), "") << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitexit(patience)) << t.dump();
}

// A result out of range stops the program through the error stop with the
// calculator's error for the same operation.
TEST(examples, AResultOutOfRangeStopsWithTheCalculatorsError) {
  struct row {
    const char* form;
    const char* typed;
    const char* error;
  } rows[] = {
      {"UNITS.FMT", "\t\t\t\t\t3e-308", "1014"},  // km / 1.609344: below the normal range
      {"OHM.FMT", "\t\t\t\t1e200\t1", "1023"},    // Current ^ 2
      {"UNITS.FMT", "1e400", "1023"},             // Celsius * 9, on an infinite Celsius
  };
  for (const row& r : rows) {
    ptysession t(examplerun(r.form));
    ASSERT_TRUE(t.waituntil([&] { return origin(t).has_value(); }, patience)) << t.dump();
    t.send(r.typed);
    ASSERT_TRUE(t.waituntil(
        [&] { return t.contains(r.error) && t.contains("Press the SPACE bar"); }, patience))
        << r.form << " " << r.typed << '\n'
        << t.dump();
    t.send(" ");
    const auto st = t.waitexit(patience);
    ASSERT_TRUE(st) << t.dump();
    EXPECT_EQ(st->shellstatus(), 1) << t.dump();
    EXPECT_NE(t.errors().find(std::string("Run-time error ") + r.error), std::string::npos)
        << t.errors();
  }
}

}  // namespace
}  // namespace quintaro::e2e
