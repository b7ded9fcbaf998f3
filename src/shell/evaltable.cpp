/*
 * Evaluates one form over the values of up to two swept fields and writes the results as lines,
 * CSV or JSON. sweeptable::open sorts the settings into plain ones, set once, and sweeps, then
 * chooses the columns. row stores one combination of swept values in the shared formevaluation and
 * computes the chosen fields from it, so the form's state is that of the row last asked for.
 * writetable asks for the rows in order, buffers their text and gathers their faults for one
 * closing line.
 */
#include "shell/evaltable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "numbers/parsereal.h"
#include "shell/exitstatus.h"
#include "sys/writeall.h"
#include "text/exporttext.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

// The refusal in open spells this number out as a word, so the two change together.
constexpr std::size_t maxsweeps = 2;

// The parts are views into `list` and live no longer than it does. There is one part more than
// there are commas, so "A,,B" gives an empty name in the middle.
std::vector<std::string_view> splitnames(std::string_view list) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t comma = list.find(',');
    out.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

// The settings are taken in their order. A plain one goes into the form at once; a swept one is
// only checked and remembered here, and row stores its values later.
std::variant<sweeptable, evalrefusal> sweeptable::open(const tablerequest& r) {
  auto opened = formevaluation::open(r.file);
  if (auto* refused = std::get_if<evalrefusal>(&opened)) return std::move(*refused);
  sweeptable t;
  t.form_ = std::move(std::get<std::unique_ptr<formevaluation>>(opened));
  formevaluation& form = *t.form_;
  const auto refuse = [&](const std::string& why) {
    return evalrefusal{exitstatus::cannotstart, r.file + ": " + why};
  };
  for (const std::string& s : r.settings) {
    auto parsed = parsesweep(s);
    // A text field takes the text as it stands; so does one that has no field.
    auto target = form.settable(std::string_view(s).substr(0, s.find('=')));
    const auto* field = std::get_if<settablefield>(&target);
    // This test comes before the sweep's own complaint is looked at, so a text field can be given
    // 1:5:0 without being refused for a STEP of 0.
    if (!parsed || !field || field->type == fieldtype::str) {
      if (auto bad = form.set(s)) return refuse(*bad);
      continue;
    }
    if (const auto* why = std::get_if<std::string>(&*parsed)) return refuse(*why);
    const sweep& sw = std::get<sweep>(*parsed);
    if (t.sweeps_.size() == maxsweeps) return refuse("at most two sweeps make a table");
    // Two sweeps of one field would overwrite each other in row, while the table showed both
    // values.
    for (const settablefield& other : t.swept_)
      if (other.field == field->field)
        return refuse("field " + quoted(field->field) + " is swept twice");
    // Every value is typed only once it is known to fit, so that a refused
    // one writes no row.
    // A real field as wide as the longest number text takes every one.
    const bool takesall = field->type == fieldtype::real &&
                          (field->memory || field->length >= static_cast<int>(realtext::capacity));
    // Stops at the first value that does not fit. A sweep may hold maxsweepvalues values, so
    // takesall saves a long loop where the width already settles the answer.
    for (std::size_t k = 0; k < sw.count && !takesall; ++k)
      if (auto bad = formevaluation::refusal(*field, sw.text(k).view())) return refuse(*bad);
    // Both lists grow together: index i means the same sweep in sweeps_, swept_ and, after
    // addcolumns, columns_.
    t.sweeps_.push_back(sw);
    t.swept_.push_back(*field);
  }
  // Comes after the loop because the choice of columns depends on which fields are swept.
  if (auto bad = t.addcolumns(r.fields)) return refuse(*bad);
  return t;
}

// Puts the swept fields first in columns_, with no entry in picked_, then adds each further column
// to both lists. Returns the reason for a refusal, or none.
std::optional<std::string> sweeptable::addcolumns(const std::optional<std::string>& fields) {
  const auto all = form_->db().fields();
  std::set<std::string_view> taken;
  for (const settablefield& f : swept_) {
    columns_.push_back(f.field);
    taken.insert(f.field);
  }
  // `taken` drops a second column of the same name. Only with neither a sweep nor a field list do
  // two fields of one name both stay.
  const auto add = [&](std::size_t i) {
    // Without a sweep every field is a line, as a plain --eval writes them.
    if (!taken.insert(all[i].name).second && (!sweeps_.empty() || fields)) return;
    columns_.push_back(all[i].name);
    picked_.push_back(i);
  };
  if (!fields) {
    // Without a list, a sweep shows just the computed fields beside the swept ones; without a
    // sweep each field is added.
    for (std::size_t i = 0; i < all.size(); ++i)
      if (sweeps_.empty() || form_->computed(all[i].name)) add(i);
    return std::nullopt;
  }
  // Each name goes through typedtext before it is compared with the form's names. A name that
  // cannot be converted is refused in the same words as an unknown one.
  for (const std::string_view name : splitnames(*fields)) {
    std::string why;
    const auto typed = typedtext(name, why);
    const auto it = !typed ? all.end()
                           : std::find_if(all.begin(), all.end(),
                                          [&](const rec::field& f) { return f.name == *typed; });
    if (it == all.end()) {
      // A swept field may be named again; it stays first.
      if (typed && taken.contains(*typed)) continue;
      return "no field " + quoted(name);
    }
    add(static_cast<std::size_t>(it - all.begin()));
  }
  return std::nullopt;
}

// The product of the counts, and 1 without a sweep, so a plain request still gives one row. Two
// full sweeps make 10^16 rows, which needs a 64-bit size_t.
std::size_t sweeptable::rows() const noexcept {
  std::size_t n = 1;
  for (const sweep& s : sweeps_) n *= s.count;
  return n;
}

// Reads k as a number whose digits are the places in the sweeps. `cells` may be the one from the
// row before, which lets its strings be used again.
void sweeptable::row(std::size_t k, const clockface& now, std::vector<shownfield>& cells) {
  // The first swept_.size() cells are filled in the loop; the others go to compute as a subspan
  // that lines up with picked_.
  cells.resize(columns_.size());
  // The last sweep moves fastest.
  for (std::size_t i = sweeps_.size(); i-- > 0;) {
    // With counts 2 and 3, row 4 takes place 4 % 3 = 1 in the last sweep, and the 4 / 3 = 1 left
    // over gives place 1 in the first.
    const std::size_t at = k % sweeps_[i].count;
    k /= sweeps_[i].count;
    const realtext text = sweeps_[i].text(at);
    // Nothing is checked here: open has already settled that each text fits its field.
    form_->store(swept_[i], text.view());
    shownfield& cell = cells[i];
    if (cell.name != columns_[i]) cell.name = columns_[i];
    cell.text.assign(text.view());
    cell.raw.assign(text.view());
    cell.fault = fieldfault::none;
    // Read back from the text, so the number agrees with what was stored and not with the
    // unrounded value.
    cell.number = parsereal(text.view()).value_or(sweeps_[i].value(at));
  }
  // Only the fields the columns show are computed.
  form_->compute(now, picked_, std::span(cells).subspan(swept_.size()));
}

namespace {

// The cast matters where char is signed: bytes from 128 up would be negative and pass as ASCII.
bool plainascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

// One cell in its format, added to `out`.
void addcell(std::string_view cp437, const tablerequest& r, std::string& out) {
  if (r.format == tableformat::json) {
    jsonstring(cp437, out);
    return;
  }
  const bool ascii = plainascii(cp437);
  // Named so that it outlives `text`, which may be a view of it.
  const std::string converted =
      ascii ? std::string() : exporttext(cp437, r.utf8 || r.format == tableformat::csv);
  const std::string_view text = ascii ? cp437 : std::string_view(converted);
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  // Tested on the converted text. A cell a"b,c becomes "a""b,c": quotes around it and each inner
  // quote doubled.
  if (r.format == tableformat::csv && std::any_of(text.begin(), text.end(), special)) {
    out += '"';
    for (const char c : text) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    return;
  }
  out += text;
}

// The rows that had faults, as "3-5, 9", with the first fault.
class faultrows {
 public:
  // Rows must come in ascending order, since only the last range can grow: rows 3, 4, 5 and 9
  // leave (3, 5) and (9, 9).
  void note(std::size_t row, const std::vector<shownfield>& cells) {
    for (const shownfield& c : cells) {
      if (c.fault != fieldfault::noresult && c.fault != fieldfault::error) continue;
      error_ = error_ || c.fault == fieldfault::error;
      if (first_.empty())
        first_ = "row " + std::to_string(row) + ", field " + quoted(c.name) + ": " +
                 (c.fault == fieldfault::noresult ? "no result: " : "") + c.why;
      if (!ranges_.empty() && ranges_.back().second + 1 == row)
        ranges_.back().second = row;
      else
        ranges_.emplace_back(row, row);
      // One entry per row: going on to another faulty cell would add the same row as a second
      // range.
      return;
    }
  }
  bool error() const noexcept { return error_; }
  std::optional<std::string> line() const {
    if (ranges_.empty()) return std::nullopt;
    // Limits the ranges listed, not the rows, so the line stays short however scattered the faults
    // are.
    constexpr std::size_t shown = 10;
    std::string text =
        ranges_.size() == 1 && ranges_[0].first == ranges_[0].second ? "row " : "rows ";
    for (std::size_t i = 0; i < ranges_.size() && i < shown; ++i) {
      if (i > 0) text += ", ";
      text += std::to_string(ranges_[i].first);
      if (ranges_[i].second != ranges_[i].first) text += "-" + std::to_string(ranges_[i].second);
    }
    if (ranges_.size() > shown) text += ", ...";
    return text + " without a result or with an error (the first: " + first_ + ")";
  }

 private:
  // First and last row of each run, both included.
  std::vector<std::pair<std::size_t, std::size_t>> ranges_;
  std::string first_;
  bool error_ = false;
};

}  // namespace

int writetable(sweeptable& t, const tablerequest& r, const clockface& now, int out,
               const std::function<void(const std::string&)>& tell) {
  const char* const newline = r.format == tableformat::csv ? "\r\n" : "\n";
  const char separator = r.format == tableformat::csv ? ',' : '\t';
  std::string pending;
  if (r.format == tableformat::json) {
    pending += "[\n";
  } else {
    for (std::size_t c = 0; c < t.columns().size(); ++c) {
      if (c > 0) pending += separator;
      addcell(t.columns()[c], r, pending);
    }
    pending += newline;
  }
  // After a failure the message is already told, and the caller has only to return cannotstart.
  const auto flush = [&]() {
    if (writeall(out, pending) != written::all) {
      tell(std::string("write error: ") + std::strerror(errno));
      return false;
    }
    pending.clear();
    return true;
  };
  faultrows faults;
  std::vector<shownfield> cells;
  const std::size_t rows = t.rows();
  for (std::size_t k = 0; k < rows; ++k) {
    t.row(k, now, cells);
    faults.note(k + 1, cells);
    if (r.format == tableformat::json) {
      // The comma goes before each object but the first, so none trails before the closing
      // bracket.
      pending += k > 0 ? ",\n{" : "{";
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) pending += ", ";
        jsonstring(cells[c].name, pending);
        pending += ": ";
        jsonstring(r.raw ? cells[c].raw : cells[c].text, pending);
      }
      pending += '}';
    } else {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) pending += separator;
        addcell(r.raw ? cells[c].raw : cells[c].text, r, pending);
      }
      pending += newline;
    }
    // Looked at after a whole row, so the buffer holds at most 64 KiB plus one row, whatever the
    // size of the table.
    if (pending.size() >= (std::size_t{1} << 16) && !flush()) return exitstatus::cannotstart;
  }
  if (r.format == tableformat::json) pending += "\n]\n";
  if (!flush()) return exitstatus::cannotstart;
  // Told after the last flush, so the table is out before the line about its faults.
  if (const auto line = faults.line()) tell(t.file() + ": " + *line);
  return faults.error() ? exitstatus::runerror : exitstatus::ended;
}

}  // namespace quintaro
