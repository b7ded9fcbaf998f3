/*
 * Checks how rows of three strings become lines of text, split by tabs for a pipe or padded into
 * columns for a terminal.
 */
#include "shell/listing.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

TEST(Listing, TabsForAPipeColumnsForATerminal) {
  // The degree sign's literal ends before the C, which would otherwise be read as part of the hex
  // escape.
  const std::vector<std::array<std::string, 3>> rows = {
      {"loan", "/usr/share/quintaro/examples/LOAN.FMT", "Loan payments"},
      {"units", "/x/UNITS.FMT",
       "Einheiten \xc2\xb0"
       "C"},
      {"t\xc3\xa9", "/x/T.FMT", ""},
  };
  // An empty title keeps its tab, so a line always has three fields.
  EXPECT_EQ(listlines(rows, false),
            "loan\t/usr/share/quintaro/examples/LOAN.FMT\tLoan payments\n"
            "units\t/x/UNITS.FMT\tEinheiten \xc2\xb0"
            "C\n"
            "t\xc3\xa9"
            "\t/x/T.FMT\t\n");
  // Widths count characters, not bytes: the accented name is 2 wide and gets 3 + 2 blanks to match
  // units. An empty last column leaves no trailing blanks.
  EXPECT_EQ(listlines(rows, true),
            "loan   /usr/share/quintaro/examples/LOAN.FMT  Loan payments\n"
            "units  /x/UNITS.FMT                           Einheiten \xc2\xb0"
            "C\n"
            "t\xc3\xa9"
            "     /x/T.FMT\n");
  EXPECT_EQ(listlines({}, true), "");
}

}  // namespace
}  // namespace quintaro
