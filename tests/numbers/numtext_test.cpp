#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/formatreal.h"
#include "numbers/parsereal.h"

namespace quintaro {
namespace {

using u64 = std::uint64_t;

constexpr double inf = std::numeric_limits<double>::infinity();

std::string shown(double x) {
  return std::string(formatreal(x).view());
}

u64 bitsof(double x) {
  return std::bit_cast<u64>(x);
}

// ---- Slow references ----------------------------------------------------

// The exact decimal expansion of a non-zero bit pattern's magnitude: all
// significant digits and the position P of the point (value = 0.digits * 10^P).
// The all-ones exponent counts as 2^1024: twice the same pattern with 2^1023.
struct exactdecimal {
  std::string digits;
  int point;
};

exactdecimal exactof(u64 bits) {
  bits &= ~(u64{1} << 63);
  const bool allones = (bits >> 52) == 0x7ff;
  if (allones) bits -= u64{1} << 52;
  // glibc prints the exact binary value; 800 digits hold every double's
  // expansion. 41 digits suffice unless their rounding carried into the first
  // 12, which leaves digits 13 to 41 all zero.
  char buffer[1000];
  std::snprintf(buffer, sizeof buffer, "%.40e", std::bit_cast<double>(bits));
  if (std::string_view(buffer + 13, 29).find_first_not_of('0') == std::string_view::npos) {
    std::snprintf(buffer, sizeof buffer, "%.800e", std::bit_cast<double>(bits));
  }
  exactdecimal d;
  d.digits = buffer[0];
  const char* p = buffer + 2;
  while (*p != 'e') d.digits += *p++;
  d.point = std::atoi(p + 1) + 1;
  if (allones) {
    int carry = 0;
    for (auto it = d.digits.rbegin(); it != d.digits.rend(); ++it) {
      const int v = (*it - '0') * 2 + carry;
      *it = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    if (carry != 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  return d;
}

// The display rule applied literally to the exact digits.
std::string referencetext(u64 bits) {
  if ((bits << 1) == 0) return "0";
  exactdecimal d = exactof(bits);
  std::string digits = d.digits.substr(0, 11);
  int point = d.point;
  if (d.digits.size() > 11 && d.digits[11] >= '5') {
    int i = 10;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits = "1" + digits.substr(0, 10);
      ++point;
    } else {
      ++digits[i];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  std::string text = (bits >> 63) != 0 ? "-" : "";
  if (std::abs(point) < 10) {
    if (point <= 0) {
      text += "0." + std::string(-point, '0') + digits;
    } else if (count <= point) {
      text += digits + std::string(point - count, '0');
    } else {
      text += digits.substr(0, point) + "." + digits.substr(point);
    }
  } else {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "%c%02d", point - 1 < 0 ? '-' : '+',
                  std::abs(point - 1));
    text += digits.substr(0, 1) + "." + digits.substr(1) + "E" + exponent;
  }
  return text;
}

// The C library's strtod rounding towards zero, with the calculator's range.
class towardzero {
 public:
  towardzero() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  ~towardzero() { std::fesetround(saved_); }
  towardzero(const towardzero&) = delete;
  towardzero& operator=(const towardzero&) = delete;

  double read(const std::string& text) const {
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::fabs(v) == std::numeric_limits<double>::max()) {
      v = std::copysign(inf, v);  // truncation stops at the largest double
    }
    if (std::fabs(v) < std::numeric_limits<double>::min()) v = std::copysign(0.0, v);
    return v;
  }

 private:
  int saved_;
};

// ---- parsereal ----------------------------------------------------------

struct readcase {
  const char* text;
  double value;
};

TEST(ParseReal, TextsThatRead) {
  const std::vector<readcase> cases = {
      {"12", 12},      {"  12  ", 12},      {"-3.5", -3.5},      {".5", 0.5},      {"5.", 5},
      {"007", 7},      {"1e3", 1000},       {"1e", 1},           {"1e+", 1},       {"1e-", 1},
      {"1E+2", 100},   {"0-5", -5},         {"000-7.25", -7.25}, {"-.5", -0.5},    {"0", 0},
      {"00", 0},       {"0.", 0},           {"1e400", inf},      {"-1e400", -inf}, {"1e-400", 0},
      {"1.E+09", 1e9}, {"6.25e-1 ", 0.625}, {"0e", 0},
  };
  for (const auto& c : cases) {
    const auto got = parsereal(c.text);
    ASSERT_TRUE(got.has_value()) << "'" << c.text << "'";
    EXPECT_EQ(bitsof(*got), bitsof(c.value)) << "'" << c.text << "' read " << *got;
  }
}

TEST(ParseReal, TextsThatDoNotRead) {
  for (const char* text :
       {"",      "   ",  "+5",   "-",    ".",    "--5",  "1.2.3", "12x",  "1 2",
        "e5",    "-e5",  "1e5x", "1\t",  "\t1",  "1\t2", "0--5",  "-0-5", "5-",
        "1e+-5", "1e5.", "1..",  "0x10", " - 5", "inf",  "nan",   "1,5",  "-."}) {
    EXPECT_FALSE(parsereal(text).has_value()) << "'" << text << "'";
  }
}

TEST(ParseReal, SignedZeros) {
  for (const char* text : {"-0", "0-0", "-0.000", "-0e99999", "-1e-400", "0-"}) {
    const auto got = parsereal(text);
    ASSERT_TRUE(got.has_value()) << "'" << text << "'";
    EXPECT_EQ(*got, 0.0) << "'" << text << "'";
    EXPECT_TRUE(std::signbit(*got)) << "'" << text << "'";
  }
  EXPECT_FALSE(std::signbit(*parsereal("1e-400")));
}

TEST(ParseReal, TruncatesInsteadOfRounding) {
  EXPECT_EQ(*parsereal("0.1"), std::nextafter(0.1, 0.0));  // 0.1 itself lies above a tenth
  EXPECT_EQ(*parsereal("-0.1"), -std::nextafter(0.1, 0.0));
  EXPECT_EQ(*parsereal("0.3"), 0.3);  // the nearest double already lies below
  EXPECT_EQ(*parsereal("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(*parsereal("1.7976931348623158e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(*parsereal("2.2250738585072014e-308"), std::numeric_limits<double>::min());
  EXPECT_EQ(*parsereal("2.2250738585072013e-308"), 0.0);  // just below 2^-1022
  // 2^1024 = 1.7976931348623159077...e308; only 19 digits enter the mantissa.
  EXPECT_EQ(*parsereal("1.797693134862315907e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(*parsereal("1.797693134862315907729e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(*parsereal("1.797693134862315908e308"), inf);
}

TEST(ParseReal, MantissaStopsAtTwoToTheSixty) {
  // Digits enter while the mantissa is below 2^60; later ones before the
  // point only scale it by ten, later ones after the point are dropped.
  const std::vector<std::pair<const char*, const char*>> same = {
      {"115292150460684697512", "11529215046068469751e1"},    // 2^60-1 then two digits
      {"115292150460684697612", "1152921504606846976e2"},     // 2^60 then two digits
      {"11529215046068469764e79", "1152921504606846976e80"},  // where the 4 would show
      {"1.15292150460684697699999", "1.152921504606846976"},
      {"123456789012345678901234567890", "1234567890123456789e11"},
  };
  for (const auto& [text, equivalent] : same) {
    ASSERT_TRUE(parsereal(text).has_value()) << text;
    EXPECT_EQ(bitsof(*parsereal(text)), bitsof(*parsereal(equivalent))) << text;
  }
  EXPECT_EQ(*parsereal("1" + std::string(400, '0') + "e-400"), 1.0);
  EXPECT_EQ(*parsereal("0." + std::string(350, '0') + "1e351"), 1.0);
  EXPECT_EQ(*parsereal(std::string(100000, '0') + "2.5"), 2.5);
  EXPECT_EQ(*parsereal(std::string(100000, '9')), inf);
  EXPECT_EQ(*parsereal("0." + std::string(100000, '0') + "1"), 0.0);
}

TEST(ParseReal, ExponentDigitsSaturate) {
  EXPECT_EQ(*parsereal("1e99999999999999999999"), inf);
  EXPECT_EQ(*parsereal("1e-99999999999999999999"), 0.0);
  EXPECT_EQ(*parsereal("-1e" + std::string(5000, '9')), -inf);
  EXPECT_EQ(*parsereal("0e99999999999999999999"), 0.0);
  // Many digits before the point balance a huge negative exponent.
  EXPECT_EQ(*parsereal("1" + std::string(100000, '0') + "e-99999"), 10.0);
}

TEST(ParseReal, AgreesWithTruncatingStrtod) {
  // Texts of at most 18 significant digits, so the mantissa holds them all.
  std::mt19937_64 rng(7);
  const towardzero reference;
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    const int digits = 1 + static_cast<int>(rng() % 18);
    for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + rng() % 10);
    const int point = static_cast<int>(rng() % (digits + 1));
    if (i % 3 == 0) text.insert(static_cast<std::size_t>(point), ".");
    const int exponent =
        i % 2 == 0 ? static_cast<int>(rng() % 700) - 350 : static_cast<int>(rng() % 50) - 25;
    text += "e" + std::to_string(exponent);
    if (i % 5 == 0) text = "-" + text;
    const auto got = parsereal(text);
    ASSERT_TRUE(got.has_value()) << text;
    ASSERT_EQ(bitsof(*got), bitsof(reference.read(text))) << text << " read " << *got;
  }
}

TEST(ParseReal, ExactDecimalsReadExactly) {
  // Binary fractions written out in full, and every double's neighbours:
  // the truncation must neither step below an exact value nor above a near one.
  std::mt19937_64 rng(11);
  const towardzero reference;
  for (int i = 0; i < 30000; ++i) {
    const double x = std::ldexp(static_cast<double>(rng() >> 24), -static_cast<int>(rng() % 6));
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", x);
    ASSERT_EQ(*parsereal(text), x) << text;
    const double y = std::bit_cast<double>((rng() >> 2) + (u64{1} << 60));  // normal, finite
    std::snprintf(text, sizeof text, "%.17e", y);
    ASSERT_EQ(bitsof(*parsereal(text)), bitsof(reference.read(text))) << text;
  }
  // 19 and 20 digit integers near powers of two, beyond the 53-bit fast path.
  for (int p = 54; p < 64; ++p) {
    for (u64 d : {u64{0}, u64{1}, u64{2}, u64{1} << (p - 53)}) {
      const u64 v = (u64{1} << p) + d;
      const std::string text = std::to_string(v);
      EXPECT_EQ(bitsof(*parsereal(text)), bitsof(reference.read(text))) << text;
      EXPECT_EQ(bitsof(*parsereal(text + ".0")), bitsof(reference.read(text))) << text;
    }
  }
}

TEST(ParseReal, AcceptsExactlyTheScannedForm) {
  // The scan as a pattern: blanks, zeros, a minus, digits with one point, an
  // exponent with an optional sign and digits, blanks; and some digit before E.
  const std::regex form(R"(^ *0*-?[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]*)? *$)");
  const std::regex digit(R"(^[^eE]*[0-9])");
  const std::string alphabet = "0001239.-+eE  \tx";
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const auto length = rng() % 9;
    for (u64 k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
    const bool expected = std::regex_search(text, form) && std::regex_search(text, digit);
    EXPECT_EQ(parsereal(text).has_value(), expected) << "'" << text << "'";
  }
}

// ---- formatreal ---------------------------------------------------------

struct writecase {
  double value;
  const char* text;
};

TEST(FormatReal, WrittenForms) {
  const std::vector<writecase> cases = {
      {0, "0"},
      {-0.0, "0"},
      {6, "6"},
      {-7.25, "-7.25"},
      {0.5, "0.5"},
      {100, "100"},
      {1.0 / 3, "0.33333333333"},
      {2.0 / 3, "0.66666666667"},
      {std::numbers::pi, "3.1415926536"},
      {999999999, "999999999"},
      {1e9, "1.E+09"},
      {-1e9, "-1.E+09"},
      {1.5e10, "1.5E+10"},
      {123456789012, "1.2345678901E+11"},
      {1e-10, "0.0000000001"},
      {9.9e-11, "9.9E-11"},
      {1e100, "1.E+100"},
      {999999999.999, "1.E+09"},
      {0.1, "0.1"},
      {std::nextafter(0.1, 0.0), "0.1"},
      {12345678900.5, "1.2345678901E+10"},  // an exact tie rounds up
      {123456789005, "1.2345678901E+11"},
      {1234567890.5, "1.2345678905E+09"},
      {123456789.25, "123456789.25"},
      {99999999999.5, "1.E+11"},
      {5e-324, "4.9406564584E-324"},
      {std::numeric_limits<double>::max(), "1.7976931349E+308"},
      {-1.2345678901e-10, "-0.00000000012345678901"},
      {-1.2345678901e-100, "-1.2345678901E-100"},
      {inf, "1.7976931349E+308"},
      {-inf, "-1.7976931349E+308"},
      {std::bit_cast<double>(~u64{0}), "-3.5953862697E+308"},
      {std::bit_cast<double>(u64{0x7ff8} << 48), "2.6965397023E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.value), c.text) << c.value;
}

TEST(FormatReal, LongestTexts) {
  EXPECT_EQ(shown(-1.2345678901e-10).size(), realtext::capacity);
  EXPECT_EQ(shown(-1.2345678901e-100).size(), 18u);
}

// Doubles that stress the rule: every exponent, subnormals, neighbours of
// powers of two and ten, exact and near ties at the 12th digit.
std::vector<u64> hardpatterns() {
  std::vector<u64> patterns;
  std::mt19937_64 rng(5);
  for (int i = 0; i < 60000; ++i) patterns.push_back(rng());
  for (int i = 0; i < 5000; ++i) patterns.push_back(rng() >> 12);  // subnormal
  for (int i = 0; i < 5000; ++i) patterns.push_back((rng() >> 12) | (u64{0x7ff} << 52));
  for (u64 e = 0; e < 2048; ++e) {
    for (u64 f : {u64{0}, u64{1}, (u64{1} << 52) - 1}) patterns.push_back(e << 52 | f);
  }
  for (int k = -323; k <= 308; ++k) {
    const double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    for (int step = -2; step <= 2; ++step) patterns.push_back(bitsof(p) + static_cast<u64>(step));
  }
  for (int i = 0; i < 10000; ++i) {
    // d1..d11 then 5: the nearest double and its neighbours, at many scales.
    const u64 head = 10'000'000'000 + rng() % 90'000'000'000;
    const std::string text =
        std::to_string(head) + "5e" + std::to_string(static_cast<int>(rng() % 600) - 300);
    const u64 near = bitsof(std::strtod(text.c_str(), nullptr));
    for (u64 b : {near - 1, near, near + 1}) patterns.push_back(b);
    patterns.push_back(bitsof(static_cast<double>(head) + 0.5));  // exact ties
  }
  return patterns;
}

TEST(FormatReal, AgreesWithTheExactReference) {
  for (u64 bits : hardpatterns()) {
    const realtext got = formatreal(std::bit_cast<double>(bits));
    ASSERT_EQ(got.view(), referencetext(bits)) << std::hex << bits;
    ASSERT_LE(got.view().size(), realtext::capacity);
  }
}

TEST(FormatReal, ReadsBackWithinTheShownDigits) {
  std::mt19937_64 rng(9);
  for (int i = 0; i < 50000; ++i) {
    double x = std::bit_cast<double>(rng());
    if (i % 2 == 0)
      x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 90);
    const double magnitude = std::fabs(x);
    if (!(magnitude >= 1e-300 && magnitude <= 1e300)) continue;
    const realtext text = formatreal(x);
    const auto back = parsereal(text.view());
    ASSERT_TRUE(back.has_value()) << text.view();
    EXPECT_LE(std::fabs(*back - x), 5e-11 * magnitude) << text.view();
    ASSERT_EQ(formatreal(*back).view(), text.view()) << x;
  }
}

}  // namespace
}  // namespace quintaro
