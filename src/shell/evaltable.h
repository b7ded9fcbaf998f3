#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "shell/evalform.h"
#include "shell/expr/sweep.h"

namespace quintaro {

enum class tableformat : std::uint8_t { lines, csv, json };

// --eval with sweeps: the form, its settings (plain ones and at most two
// sweeps), the columns asked for (--fields) and the format.
struct tablerequest {
  std::string file;
  std::span<const std::string> settings;
  std::optional<std::string> fields;  // A,B
  tableformat format = tableformat::lines;
  bool utf8 = true;  // the lines' encoding; CSV and JSON are always UTF-8
  bool raw = false;  // the values behind the formats (--raw)
};

// The rows of a sweep, or of its product with a second one: the swept
// fields set to each value in turn (the last sweep fastest), every other
// setting once before, then the columns computed.
class sweeptable {
 public:
  static std::variant<sweeptable, evalrefusal> open(const tablerequest& r);

  // The column names: the swept fields, then the fields asked for (or every
  // computed field), in code page 437. Without a sweep, every field.
  const std::vector<std::string>& columns() const noexcept { return columns_; }
  std::size_t rows() const noexcept;
  const std::vector<sweep>& sweeps() const noexcept { return sweeps_; }
  const std::string& file() const noexcept { return form_->file(); }

  // Row k computed: `cells` has one entry per column.
  void row(std::size_t k, const clockface& now, std::vector<shownfield>& cells);

 private:
  sweeptable() = default;
  std::optional<std::string> addcolumns(const std::optional<std::string>& fields);

  std::unique_ptr<formevaluation> form_;
  std::vector<sweep> sweeps_;
  std::vector<settablefield> swept_;
  std::vector<std::string> columns_;
  std::vector<std::size_t> picked_;  // for each column after the swept ones: its field's place
};

// The table written to `out` as it is computed. A row whose fields have no result or an error
// goes on with them empty; one line on `tell` names those rows. The exit
// status: 1 after a run-time error or a result that is not finite, else 0;
// a refusal writes no row.
int writetable(sweeptable& t, const tablerequest& r, const clockface& now, int out,
               const std::function<void(const std::string&)>& tell);

}  // namespace quintaro
