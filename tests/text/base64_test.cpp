/*
 * Compares base64 with known encodings for inputs that leave no, one or two padding signs; the row
 * with a zero byte gives its length, since the literal would otherwise end there.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(Base64, EachPaddingLength) {
  struct row {
    std::string in, out;
  };
  const row rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"3.1415926536", "My4xNDE1OTI2NTM2"},
      {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="},
  };
  for (const auto& r : rows) EXPECT_EQ(base64(r.in), r.out) << "input " << r.in;
}

}  // namespace
}  // namespace quintaro
