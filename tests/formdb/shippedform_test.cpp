// The calculator form that ships with the program: it must load, show every
// calculator field once, fit an 80x24 terminal and keep its cells apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "formdb/formfile.h"
#include "formdb/records.h"
#include "text/utf8text.h"

namespace quintaro {
namespace {

struct calculatorfield {
  std::string_view name;
  fieldtype type;
  int minlength;  // the longest text the field ever shows
};

// formatreal writes at most 23 characters; date is "12/25", time "23:59".
constexpr std::array<calculatorfield, 21> calculatorfields = {{
    {"FirstNo", fieldtype::real, 23}, {"SecondNo", fieldtype::real, 23},
    {"Memory", fieldtype::real, 23},  {"Mult", fieldtype::real, 23},
    {"Sum", fieldtype::real, 23},     {"Dif", fieldtype::real, 23},
    {"Quo", fieldtype::real, 23},     {"QuR", fieldtype::real, 23},
    {"XtoY", fieldtype::real, 23},    {"YtoX", fieldtype::real, 23},
    {"YrtX", fieldtype::real, 23},    {"Pi", fieldtype::real, 23},
    {"EtoX", fieldtype::real, 23},    {"LnX", fieldtype::real, 23},
    {"LogX", fieldtype::real, 23},    {"SinX", fieldtype::real, 23},
    {"CosX", fieldtype::real, 23},    {"TanX", fieldtype::real, 23},
    {"AcTX", fieldtype::real, 23},    {"date", fieldtype::str, 5},
    {"time", fieldtype::str, 5},
}};

class ShippedForm : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = std::string(QUINTARO_SOURCE_DIR) + "/forms/QUINTARO.FMT";
    ASSERT_TRUE(formfileloader(path, db_, failure_)) << failure_;
    ASSERT_TRUE(db_.windowsize()) << "no windowsize record";
    size_ = *db_.windowsize();
  }

  formdb db_;
  std::string failure_;
  rec::windowsize size_;
};

TEST_F(ShippedForm, IsWrittenInUtf8) {
  // So that editors and packaging tools see its box drawing as it looks.
  std::ifstream in(std::string(QUINTARO_SOURCE_DIR) + "/forms/QUINTARO.FMT", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(ismultibyteutf8(bytes));
}

TEST_F(ShippedForm, WindowFitsTheScreen) {
  // The form window is rows + 3 by columns + 3 and starts at the top left.
  EXPECT_EQ(testing::records<rec::windowsize>(db_).size(), 1u);
  EXPECT_GE(size_.rows, 0);
  EXPECT_GE(size_.cols, 0);
  EXPECT_LE(size_.rows + 3, 25);
  EXPECT_LE(size_.cols + 3, 80);
  // The terminals people open are 80x24 (and tmux's status line leaves
  // that of 80x25): the frame must end on row 23.
  EXPECT_LE(size_.rows + 3, 24) << "the form needs more than 24 rows";
}

TEST_F(ShippedForm, EveryCalculatorFieldOnce) {
  EXPECT_EQ(db_.fields().size(), calculatorfields.size());
  for (const auto& want : calculatorfields) {
    const auto n = std::count_if(db_.fields().begin(), db_.fields().end(),
                                 [&](const rec::field& f) { return f.name == want.name; });
    EXPECT_EQ(n, 1) << want.name;
    const auto f = db_.fieldof(want.name);
    if (!f) continue;
    EXPECT_EQ(f->type, want.type) << want.name;
    EXPECT_GE(f->length, want.minlength) << want.name << " would cut its text";
  }
}

TEST_F(ShippedForm, FieldsAreStoredInReadingOrder) {
  // Tab walks the stored order, and the first field is where the cursor starts.
  ASSERT_FALSE(db_.fields().empty());
  EXPECT_EQ(db_.fields().front().name, "FirstNo");
  const auto at = [](const rec::field& f) { return std::pair(f.row, f.col); };
  for (std::size_t i = 1; i < db_.fields().size(); ++i)
    EXPECT_LT(at(db_.fields()[i - 1]), at(db_.fields()[i]))
        << db_.fields()[i - 1].name << " before " << db_.fields()[i].name;
}

TEST_F(ShippedForm, FieldsAndTextsLieInsideAndApart) {
  std::map<std::pair<int, int>, std::string> owner;
  auto place = [&](const std::string& what, int row, int col, int length) {
    EXPECT_GE(length, 1) << what;
    EXPECT_TRUE(row >= 0 && row <= size_.rows) << what << " row " << row;
    EXPECT_TRUE(col >= 0 && col + length - 1 <= size_.cols) << what << " columns " << col;
    for (int c = col; c < col + length; ++c) {
      const auto [it, fresh] = owner.emplace(std::pair(row, c), what);
      EXPECT_TRUE(fresh) << what << " overlaps " << it->second << " at " << row << "," << c;
    }
  };
  for (const auto& f : db_.fields()) place("field " + f.name, f.row, f.col, f.length);
  for (const auto& t : db_.txtfields()) {
    const std::string what = "text '" + t.text + "'";
    place(what, t.row, t.col, t.length);
    EXPECT_LE(t.text.size(), static_cast<std::size_t>(t.length)) << what << " is cut";
  }
}

}  // namespace
}  // namespace quintaro
