/*
 * Checks that quoted puts text between single quotes, with the backslash and bytes outside
 * printable ASCII as hex.
 */
#include "text/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(Quoted, PrintableAsciiAsItIsTheRestAsHex) {
  struct row {
    std::string in, out;
  };
  const row rows[] = {
      {"", "''"},
      {"FIELD 1", "'FIELD 1'"},
      {"a\\b", "'a\\x5cb'"},
      {std::string("\x1b[2J\x00\x7f\xe3", 7), "'\\x1b[2J\\x00\\x7f\\xe3'"},
  };
  for (const auto& r : rows) EXPECT_EQ(quintaro::quoted(r.in), r.out) << r.out;
}

TEST(Quoted, LongTextIsCut) {
  EXPECT_EQ(quintaro::quoted("abcdef", 3), "'abc...'");
  EXPECT_EQ(quintaro::quoted("abc", 3), "'abc'");
  // The default limit is 32 bytes; text of exactly the limit gets no dots.
  EXPECT_EQ(quintaro::quoted(std::string(40, 'x')), "'" + std::string(32, 'x') + "...'");
}

}  // namespace
}  // namespace quintaro
