/*
 * Looks for mistakes in a form file that do not stop it from loading: fields without cells, cells
 * used twice, values that do not suit their field and notab records that name no field. While the
 * loader reads the file, each record of interest is copied with its line number. The checks run
 * only after loading, because they need the complete form to tell results from inputs and to look
 * up names. The warnings come out in line order, whichever check found them.
 */
#include "shell/formwarnings.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "calc/calcfields.h"
#include "formdb/formfile.h"
#include "scrhnd/valuestore.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

// The cells of one field or fixed text on its row, with its line.
struct span {
  // `end` is the first column after the span: column 5 with length 10 covers 5 to 14 and has end
  // 15, so a neighbour starting at 15 shares nothing.
  int row = 0, start = 0, end = 0;
  long line = 0;
  const rec::field* field = nullptr;  // none: a fixed text
  bool result = false;
};

class warner {
 public:
  // Only a reference is kept, so the file name must outlive the warner.
  explicit warner(const std::string& filename) : filename_(filename) {}

  void note(const rec::record& r, long line) {
    if (const auto* f = std::get_if<rec::field>(&r.kind)) fields_.push_back({*f, line});
    if (const auto* t = std::get_if<rec::txtfield>(&r.kind)) texts_.push_back({*t, line});
    if (const auto* v = std::get_if<rec::value>(&r.kind)) values_.push_back({*v, line});
    if (const auto* n = std::get_if<rec::notab>(&r.kind)) notabs_.push_back({n->name, line});
  }

  std::vector<std::string> warnings(const formdb& db) {
    for (const auto& [f, line] : fields_)
      if (f.length <= 0) warn(line, "field " + quoted(f.name) + " has no cells");
    sharedcells(db);
    for (const auto& [v, line] : values_) valuewarning(db, v, line);
    for (const auto& [name, line] : notabs_)
      if (!db.fieldof(name)) warn(line, "notab names no field: " + quoted(name));
    // The checks run one after another, so their lines are mixed. A stable sort keeps warnings for
    // the same line in the order they were found.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [line, text] : found_) out.push_back(std::move(text));
    return out;
  }

 private:
  void warn(long line, const std::string& why) {
    found_.emplace_back(line, filename_ + ":" + std::to_string(line) + ": warning: " + why);
  }

  // Sorted by row and start, a span overlaps an earlier one of its row
  // exactly when it starts before the farthest end so far.
  void sharedcells(const formdb& db) {
    std::vector<span> spans;
    // The spans point into fields_, which must not grow from here on. Fields without cells got
    // their own warning and cannot overlap anything.
    for (const auto& [f, line] : fields_)
      if (f.length > 0)
        spans.push_back(
            {f.row, f.col, f.col + f.length, line, &f, noinput(f.name) || db.hasformula(f.name)});
    for (const auto& [t, line] : texts_)
      if (t.length > 0) spans.push_back({t.row, t.col, t.col + t.length, line, nullptr, false});
    std::stable_sort(spans.begin(), spans.end(), [](const span& a, const span& b) {
      return std::tie(a.row, a.start) < std::tie(b.row, b.start);
    });
    const span* field = nullptr;   // the field reaching farthest on the row
    const span* result = nullptr;  // the result field reaching farthest
    const span* text = nullptr;    // the fixed text reaching farthest
    for (const span& s : spans) {
      // Tested before the current span is entered below, so no span is compared with itself. The
      // row test makes what is left from an earlier row count for nothing.
      const auto reaches = [&](const span* o) { return o && o->row == s.row && s.start < o->end; };
      if (s.field && reaches(field))
        warn(s.line, "field " + quoted(s.field->name) + " shares cells with field " +
                         quoted(field->field->name) + " (line " + std::to_string(field->line) +
                         ")");
      if (!s.field && reaches(result))
        warn(s.line, "the fixed text lies over the cells of the result " +
                         quoted(result->field->name) + " (line " + std::to_string(result->line) +
                         ")");
      // Here the text starts first and the result runs into it; the check above handles the
      // opposite order. Both put the warning on the text's line. A text over an input field, or
      // over another text, gives none.
      if (s.result && reaches(text))
        warn(text->line, "the fixed text lies over the cells of the result " +
                             quoted(s.field->name) + " (line " + std::to_string(s.line) + ")");
      const auto farther = [&](const span*& o) {
        // The farthest end is kept, not the latest span: after 0 to 20 and 2 to 4, a field
        // starting at 10 still meets the first one.
        if (!o || o->row != s.row || o->end < s.end) o = &s;
      };
      if (s.field) farther(field);
      if (s.result) farther(result);
      if (!s.field) farther(text);
    }
  }

  void valuewarning(const formdb& db, const rec::value& v, long line) {
    const std::string what = "the value for " + quoted(v.name);
    const auto f = db.fieldof(v.name);
    if (!f) {
      // The memory is there whether the form shows it or not.
      if (calcfieldof(v.name) != calcfield::memory) warn(line, what + " names no field");
      return;
    }
    // A field that takes no input shows a computed result, so the type and length of a value given
    // for it are not checked.
    if (noinput(v.name) || db.hasformula(v.name)) return;
    // A value gets at most one warning, with the type going first. In the length test a negative
    // field length counts as 0, since converted to an unsigned size it would pass for a huge one.
    if (!typeok(f->type, v.text))
      warn(line, what + " is refused by its field's type: the form starts stuck in that field");
    else if (v.text.size() > static_cast<std::size_t>(std::max<int>(f->length, 0)))
      warn(line, what + " is longer than its field (" + std::to_string(v.text.size()) +
                     " characters, " + std::to_string(f->length) + " cells)");
  }

  const std::string& filename_;
  std::vector<std::pair<rec::field, long>> fields_;
  std::vector<std::pair<rec::txtfield, long>> texts_;
  std::vector<std::pair<rec::value, long>> values_;
  std::vector<std::pair<std::string, long>> notabs_;
  std::vector<std::pair<long, std::string>> found_;
};

}  // namespace

std::vector<std::string> formwarnings(const std::string& filename) {
  formdb db;
  warner w(filename);
  std::string failure;
  // A file that does not load gives an empty list and the reason is dropped, so an empty result
  // alone does not mean that the form would run.
  if (!formfileloader(filename, db, failure,
                      [&](const rec::record& r, long line) { w.note(r, line); }))
    return {};
  return w.warnings(db);
}

}  // namespace quintaro
