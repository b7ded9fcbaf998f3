#include "calc/calcvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "calc/calcfields.h"
#include "errors/runerror.h"
#include "formdb/formdb.h"
#include "numbers/parsereal.h"

namespace quintaro {
namespace {

// Each name leads back to its field; every prefix of a name, a name with a
// letter more and a name in another case lead nowhere.
TEST(CalcFieldOf, FindsExactlyTheNineteenNames) {
  for (int i = 0; i <= static_cast<int>(calcfield::time); ++i) {
    const auto field = static_cast<calcfield>(i);
    const std::string name(nameof(field));
    EXPECT_EQ(calcfieldof(name), field) << name;
    for (std::size_t n = 0; n < name.size(); ++n)
      EXPECT_EQ(calcfieldof(name.substr(0, n)), std::nullopt) << name.substr(0, n);
    EXPECT_EQ(calcfieldof(name + "X"), std::nullopt) << name;
    std::string other = name;
    other[0] = static_cast<char>(other[0] ^ 0x20);
    EXPECT_EQ(calcfieldof(other), std::nullopt) << other;
  }
  for (const char* name : {"FirstNo", "SecondNo", "QoR", "Qux", "YxtX", "Lnx", "Memo"})
    EXPECT_EQ(calcfieldof(name), std::nullopt) << name;
}

class CalcValue : public ::testing::Test {
 protected:
  void store(std::string_view name, const char* text) {
    if (text) db.recordvalue(fieldname(name), text);
  }
  std::optional<std::string> value(std::string_view name) { return calcvalue(db, now, name); }

  clockface now{12, 25, 14, 30};
  formdb db;
};

// A stored operand text, or none (nullptr: the field has no value record).
struct operandcase {
  const char* first;
  const char* second;
  const char* field;
  const char* expected;  // the text shown, when no error is raised
  int error = 0;         // the run-time error the field raises, or 0
};

const operandcase operandcases[] = {
    // Both operands.
    {"6", "4", "Mult", "24"},
    {"6", "4", "Sum", "10"},
    {"6", "4", "Dif", "2"},
    {"6", "4", "Quo", "1.5"},
    {"6", "4", "QuR", "0.66666666667"},
    {"6", "4", "XtoY", "1296"},
    {"6", "4", "YtoX", "4096"},
    {"6", "4", "YrtX", "1.5650845801"},
    // The power fields drop the sign of the base; a negative root index gives the reciprocal.
    {"-8", "3", "XtoY", "512"},
    {"-8", "3", "YrtX", "2"},
    {"-2", "3", "XtoY", "8"},
    {"8", "-3", "YrtX", "0.5"},
    {"27", "3", "YrtX", "3"},
    // Zero operands: the guards.
    {"6", "0", "Quo", "0"},
    {"6", "0", "QuR", "0"},
    {"6", "0", "Mult", "0"},
    {"6", "0", "Sum", "6"},
    {"6", "0", "Dif", "6"},
    {"6", "0", "YtoX", "0"},  // zero base
    {"6", "0", "YrtX", "0"},  // zero root index
    {"0", "4", "QuR", "0"},
    {"0", "4", "XtoY", "0"},  // zero base
    {"0", "4", "YrtX", "0"},  // zero base
    {"0", "0", "XtoY", "0"},
    {"0", "0", "YtoX", "0"},
    {"6", "-0", "Quo", "0"},
    // Mended: a zero exponent of a non-zero base gives 1, not the guard's "0".
    {"6", "0", "XtoY", "1"},
    {"-6", "0", "XtoY", "1"},
    {"0", "4", "YtoX", "1"},
    {"-0", "-4", "YtoX", "1"},
    // One operand.
    {"1", nullptr, "EtoX", "2.7182818285"},
    {"30", nullptr, "SinX", "0.5"},
    {"-30", nullptr, "SinX", "-0.5"},
    {"60", nullptr, "CosX", "0.5"},
    {"180", nullptr, "CosX", "-1"},
    {"45", nullptr, "TanX", "1"},
    {"45", nullptr, "AcTX", "0.66577375003"},  // arctan in radians of 45 degrees in radians
    {"-45", nullptr, "AcTX", "-0.66577375003"},
    {"-8", nullptr, "LnX", "-2.0794415417"},
    {"-8", nullptr, "LogX", "-0.90308998699"},
    {"-100", nullptr, "LogX", "-2"},
    {"100", nullptr, "LogX", "2"},
    {"1", nullptr, "LnX", "0"},
    {"-1", nullptr, "LnX", "0"},  // -0 shows "0"
    {"0", nullptr, "LnX", "0"},
    {"0", nullptr, "LogX", "0"},
    {"-0", nullptr, "LogX", "0"},
    {"0", nullptr, "EtoX", "1"},
    {"0", nullptr, "SinX", "0"},
    {"0", nullptr, "CosX", "1"},
    {"0", nullptr, "AcTX", "0"},
    {"1000", nullptr, "EtoX", "1.7976931349E+308"},  // infinity, no error
    {"-1000", nullptr, "EtoX", "0"},
    {"4000000", nullptr, "SinX", "0.64278760968"},  // a large angle: sin 40 degrees, no error
    {"3.1415926536", nullptr, "EtoX", "23.140692633"},
    // Operand texts: blanks around a number, and texts that are no number.
    {" 12  ", "2", "Mult", "24"},
    {"12x", "2", "Mult", "0"},
    {"abc", "2", "Sum", "0"},
    {"+5", "2", "Sum", "0"},
    {"6", "+5", "Sum", "0"},
    {nullptr, "2", "Dif", "0"},
    {"2", nullptr, "Dif", "0"},
    {nullptr, "2", "XtoY", "0"},
    {"2", "abc", "YtoX", "0"},
    {"2", nullptr, "YrtX", "0"},
    {"2", nullptr, "QuR", "0"},
    {nullptr, nullptr, "Quo", "0"},
    {nullptr, "4", "EtoX", "0"},
    {"abc", "4", "LnX", "0"},
    {"+5", "4", "LogX", "0"},
    {nullptr, "4", "SinX", "0"},
    {nullptr, "4", "CosX", "0"},
    {"12x", "4", "TanX", "0"},
    {nullptr, "4", "AcTX", "0"},
    // Run-time errors, raised where the arithmetic goes out of range.
    {"1e200", "1e200", "Mult", nullptr, errors::arithmetic},
    {"1e200", "1e200", "XtoY", nullptr, errors::arithmetic},  // the guard product
    {"1e200", "1e200", "YtoX", nullptr, errors::arithmetic},
    {"1e200", "1e200", "YrtX", nullptr, errors::arithmetic},
    {"1e308", "1e308", "Sum", nullptr, errors::arithmetic},
    {"1e308", "-1e308", "Dif", nullptr, errors::arithmetic},
    {"1e308", "1e-10", "Quo", nullptr, errors::division},
    {"1e-10", "1e308", "QuR", nullptr, errors::division},
    {"1e400", "2", "Mult", nullptr, errors::arithmetic},  // infinite operand
    {"1e400", "2", "Sum", nullptr, errors::arithmetic},
    {"1e400", "2", "Quo", nullptr, errors::division},
    {"1e400", "0", "XtoY", nullptr, errors::arithmetic},  // the guard product before the mend
    {"1e400", nullptr, "LnX", nullptr, errors::logarithm},
    {"-1e400", nullptr, "LogX", nullptr, errors::logarithm},
    {"1e400", nullptr, "EtoX", "1.7976931349E+308"},
    {"1e400", nullptr, "SinX", nullptr, errors::arithmetic},  // degree conversion, product
    {"1e308", nullptr, "CosX", nullptr, errors::arithmetic},
    {"3e-308", nullptr, "TanX", nullptr, errors::division},  // degree conversion, division
    {"3e-308", nullptr, "AcTX", nullptr, errors::division},
    // The exponent product of a power below 2^-1022, with an in-range guard product.
    {"2", "3e-308", "XtoY", nullptr, errors::arithmetic},
    {"3e-308", "2", "YtoX", nullptr, errors::arithmetic},
    // The root's division below 2^-1022.
    {"1.5", "1e308", "YrtX", nullptr, errors::division},
};

TEST_F(CalcValue, OperandFields) {
  for (const auto& c : operandcases) {
    const std::string label = std::string(c.field) + " of FirstNo '" + (c.first ? c.first : "-") +
                              "', SecondNo '" + (c.second ? c.second : "-") + "'";
    db = formdb{};
    store("FirstNo", c.first);
    store("SecondNo", c.second);
    if (c.error) {
      try {
        const auto shown = value(c.field);
        ADD_FAILURE() << label << ": no error, shows '" << shown.value_or("(none)") << "'";
      } catch (const runerror& e) {
        EXPECT_EQ(e.number(), c.error) << label;
      }
    } else {
      EXPECT_EQ(value(c.field), std::optional<std::string>(c.expected)) << label;
    }
  }
}

TEST_F(CalcValue, TangentAtRightAngleIsLargeWithoutError) {
  for (const char* degrees : {"90", "-90", "270"}) {
    db = formdb{};
    store("FirstNo", degrees);
    const auto shown = value("TanX");
    ASSERT_TRUE(shown) << degrees;
    const auto number = parsereal(*shown);
    ASSERT_TRUE(number) << degrees << ": '" << *shown << "'";
    EXPECT_GT(std::fabs(*number), 1e15) << degrees;
  }
}

TEST_F(CalcValue, OperandsAreReadAfreshOnEveryCall) {
  store("FirstNo", "6");
  store("SecondNo", "4");
  EXPECT_EQ(value("Mult"), "24");
  db.removevalues("SecondNo");
  store("SecondNo", "5");
  EXPECT_EQ(value("Mult"), "30");
  EXPECT_EQ(value("LnX"), "1.7917594692");
  db.removevalues("FirstNo");
  EXPECT_EQ(value("Mult"), "0");
  EXPECT_EQ(value("LnX"), "0");
}

TEST_F(CalcValue, PiIgnoresItsStoredText) {
  EXPECT_EQ(value("Pi"), "3.1415926536");
  store("Pi", "2.5");
  EXPECT_EQ(value("Pi"), "3.1415926536");
}

TEST_F(CalcValue, MemoryShowsItsTextWhenANonZeroNumber) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"2.50", "2.50"}, {" 7 ", " 7 "}, {"1.E+10", "1.E+10"}, {"-3", "-3"}, {"0", "0"},
      {"-0", "0"},      {"0.000", "0"}, {"abc", "0"},         {"+5", "0"},  {nullptr, "0"},
  };
  for (const auto& c : cases) {
    db = formdb{};
    store("Memory", c.stored);
    EXPECT_EQ(value("Memory"), c.expected) << "Memory '" << (c.stored ? c.stored : "-") << "'";
  }
}

TEST_F(CalcValue, OtherFieldsShowTheirStoredText) {
  EXPECT_EQ(value("FirstNo"), std::nullopt);
  EXPECT_EQ(value("SecondNo"), std::nullopt);
  EXPECT_EQ(value("Remark"), std::nullopt);
  EXPECT_EQ(value("mult"), std::nullopt);  // names are case-sensitive
  store("FirstNo", "abc");
  store("SecondNo", " 12  ");
  store("Remark", "hello");
  store("mult", "x");
  EXPECT_EQ(value("FirstNo"), "abc");
  EXPECT_EQ(value("SecondNo"), " 12  ");
  EXPECT_EQ(value("Remark"), "hello");
  EXPECT_EQ(value("mult"), "x");
}

TEST_F(CalcValue, ResultFieldsIgnoreTheirStoredText) {
  store("FirstNo", "6");
  store("SecondNo", "4");
  store("Mult", "99");
  store("SinX", "99");
  EXPECT_EQ(value("Mult"), "24");
  EXPECT_EQ(value("SinX"), "0.10452846327");
}

TEST_F(CalcValue, DateIsMonthAndDay) {
  const struct {
    int month, day;
    const char* expected;
  } cases[] = {{12, 25, "12/25"}, {3, 3, "3/3"}, {1, 9, "1/9"}, {10, 31, "10/31"}};
  for (const auto& c : cases) {
    now = {c.month, c.day, 14, 30};
    EXPECT_EQ(value("date"), c.expected) << c.month << "/" << c.day;
  }
}

TEST_F(CalcValue, TimeIsHoursAndTwoDigitMinutes) {
  const struct {
    int hours, minutes;
    const char* expected;
  } cases[] = {{0, 0, "0:00"},    {9, 5, "9:05"},   {14, 30, "14:30"},
               {23, 59, "23:59"}, {10, 9, "10:09"}, {10, 10, "10:10"}};
  for (const auto& c : cases) {
    now = {1, 1, c.hours, c.minutes};
    EXPECT_EQ(value("time"), c.expected) << c.hours << ":" << c.minutes;
  }
}

}  // namespace
}  // namespace quintaro
