#include "text/jsonstring.h"

#include <gtest/gtest.h>

#include <string>

namespace quintaro {
namespace {

TEST(JsonUtf8, EscapesQuotesBackslashesAndControlsOnly) {
  struct row {
    std::string in, out;
  };
  const row rows[] = {
      {"", "\"\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {std::string("\x00\t\x1f\x7f", 4), "\"\\u0000\\u0009\\u001f\x7f\""},
      {"Grad\xc2\xb0", "\"Grad\xc2\xb0\""},
  };
  for (const auto& r : rows) {
    std::string out = "x";
    jsonutf8(r.in, out);
    EXPECT_EQ(out, "x" + r.out) << r.out;
  }
}

}  // namespace
}  // namespace quintaro
