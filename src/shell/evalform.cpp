/*
 * Computes the fields of one form without a screen: it loads the form, takes typed settings and
 * gives back each field's text, number or fault for output as lines or JSON. A setting passes from
 * name lookup through the type and length check into the form database, which all the methods
 * share. Computing evaluates the form's formulas once and then fills the wanted fields one by one
 * from that database. A run-time error met in the formulas or in a field is recorded as that
 * field's fault, so the other fields still get their values.
 */
#include "shell/evalform.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "calc/calcfields.h"
#include "calc/formulas.h"
#include "errors/errorline.h"
#include "errors/runerror.h"
#include "numbers/parsereal.h"
#include "scrhnd/valuestore.h"
#include "shell/exitstatus.h"
#include "shell/formcheck.h"
#include "shell/loadform.h"
#include "shell/runprogram.h"
#include "text/exporttext.h"
#include "text/jsonstring.h"
#include "text/quoted.h"
#include "text/utf8text.h"
#include "text/utf8tocp437.h"

namespace quintaro {

std::optional<std::string> typedtext(std::string_view arg, std::string& why) {
  std::string text(arg);
  if (ismultibyteutf8(arg)) {
    // The result holds either the converted text or, as a char32_t, a character that code page 437
    // lacks.
    auto converted = utf8tocp437(arg);
    if (const auto* missing = std::get_if<char32_t>(&converted)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*missing));
      why = std::string("the character ") + name + " has no code page 437 form";
      return std::nullopt;
    }
    text = std::move(std::get<std::string>(converted));
  }
  // Runs on the converted text. The cast matters where char is signed: codes from 128 up would be
  // negative there and be refused as controls.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      why = "a control character cannot be typed";
      return std::nullopt;
    }
  return text;
}

namespace {

// The words complete the sentence "field ... takes ..., not ..." in refusal.
std::string_view typename_(fieldtype type) {
  switch (type) {
    case fieldtype::int_:
      return "a whole number from -32767 to 32767";
    case fieldtype::real:
      return "a number";
    case fieldtype::str:
      break;
  }
  return "a text";
}

bool isascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 128) return false;
  return true;
}

}  // namespace

void jsonstring(std::string_view cp437, std::string& out) {
  // ASCII has the same bytes in code page 437 and in UTF-8, so such a text needs no conversion.
  if (isascii(cp437))
    jsonutf8(cp437, out);
  else
    jsonutf8(exporttext(cp437, true), out);
}

std::variant<std::unique_ptr<formevaluation>, evalrefusal> formevaluation::open(
    const std::string& file) {
  // The check comes before the load, and a failure of either gives the same exit status with its
  // own line.
  if (auto bad = checkform(file)) return evalrefusal{exitstatus::cannotstart, std::move(*bad)};
  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<formevaluation> e(new formevaluation);
  e->file_ = file;
  std::string failure;
  if (!loadform(file, e->db_, failure)) return evalrefusal{exitstatus::cannotstart, failure};
  return e;
}

std::variant<settablefield, std::string> formevaluation::settable(std::string_view name) const {
  std::string why;
  const auto typed = typedtext(name, why);
  // A name that cannot be converted cannot match a field either, so the reason in why is dropped
  // and the name is shown as it was given.
  if (!typed) return "no field " + quoted(name);
  const std::string& field = *typed;
  const auto record = db_.fieldof(field);
  const auto calc = calcfieldof(field);
  // The memory is there whether the form shows it or not.
  const bool memory = calc == calcfield::memory;
  if (!record && !memory) return "no field " + quoted(field);
  if ((calc && !memory) || db_.hasformula(field))
    return "field " + quoted(field) + " is computed and cannot be set";
  // A memory that the form does not show has no record and gets type real and length 0; refusal
  // therefore skips the length test for it.
  return settablefield{field, record ? record->type : fieldtype::real, record ? record->length : 0,
                       memory};
}

std::optional<std::string> formevaluation::refusal(const settablefield& f, std::string_view value) {
  // An empty value passes for each type, so "NAME=" is accepted for a number field too.
  const bool typed = value.empty() || typeok(f.type, value);
  // Typing stops at the field's last cell; the memory is never typed into.
  const bool fits = f.memory || value.size() <= static_cast<std::size_t>(f.length);
  if (typed && fits) return std::nullopt;
  const std::string shown = "field " + quoted(f.field);
  // A value that fails both tests is reported for its type.
  if (!typed) return shown + " takes " + std::string(typename_(f.type)) + ", not " + quoted(value);
  return shown + " holds " + std::to_string(f.length) + " characters, not " +
         std::to_string(value.size());
}

// Nothing is checked here: the caller must have the field from settable and the text past refusal,
// as set does.
void formevaluation::store(const settablefield& f, std::string_view value) {
  storevalue(db_, f.field, std::string(value));
}

std::optional<std::string> formevaluation::set(std::string_view setting) {
  // The setting must contain '=', which parsecommandline requires of its operands. The split is at
  // the first one, so "A=B=C" puts "B=C" into A.
  const std::size_t equals = setting.find('=');
  auto target = settable(setting.substr(0, equals));
  if (const auto* why = std::get_if<std::string>(&target)) return *why;
  const auto& f = std::get<settablefield>(target);
  std::string why;
  const auto text = typedtext(setting.substr(equals + 1), why);
  if (!text) return "field " + quoted(f.field) + ": " + why;
  if (auto bad = refusal(f, *text)) return bad;
  store(f, *text);
  return std::nullopt;
}

bool formevaluation::computed(std::string_view name) const {
  const auto calc = calcfieldof(name);
  // The memory is excluded because it is an input that settings may change, although calcfieldof
  // knows it.
  return (calc && calc != calcfield::memory) || db_.hasformula(name);
}

std::optional<double> formevaluation::numberof(const rec::field& f, const std::string& stopped,
                                               shownfield& out) const {
  // This is null when there is no formula program, and the field is then read as a calculator
  // field or as typed text.
  const formulaprogram* program = db_.compiledformulas();
  // One lookup tells a formula field and gives its result.
  if (const auto result = program ? program->resultof(f.name) : std::nullopt) {
    // After a run-time error the formulas from the one it stopped in on
    // hold an older evaluation's results: none of them counts.
    if (!stopped.empty()) {
      out.fault = fieldfault::error;
      out.why = stopped;
    } else if (*result) {
      // The result is an optional within an optional: the outer one is empty for a field without a
      // formula, the inner one for a formula that gave no number.
      return *result;
    } else if (auto none = program->whynone(f.name)) {
      out.fault =
          none->reason == formulanoresult::novalue ? fieldfault::novalue : fieldfault::noresult;
      out.why = std::move(none->text);
    }
    return std::nullopt;
  }
  // A field without a formula has its number from the calculator if it is one of its fields,
  // otherwise from the text it holds.
  if (const auto calc = calcfieldof(f.name)) return calcnumber(db_, *calc);
  if (const auto text = db_.textof(f.name)) return parsereal(*text);
  return std::nullopt;
}

void formevaluation::computeone(const rec::field& f, const calcinputs& in,
                                const std::string& stopped, shownfield& out) const {
  // The caller may pass the same shownfield again, so whatever an earlier evaluation left must go
  // first.
  out.fault = fieldfault::none;
  out.why.clear();
  out.text.clear();
  out.raw.clear();
  out.number = std::numeric_limits<double>::quiet_NaN();
  try {
    const std::optional<double> number = numberof(f, stopped, out);
    // A faulty field keeps the empty texts and the NaN set above.
    if (out.fault != fieldfault::none) return;
    // Infinity has no number text of its own: it would show as the largest number.
    if (number && !std::isfinite(*number)) throw runerror(errors::arithmetic);
    fieldvalue v = valueof(db_, in, f.name);
    if (v.shown) out.text = std::move(*v.shown);
    if (v.raw) out.raw = std::move(*v.raw);
    // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so the
    // whole text is erased.
    out.text.erase(out.text.find_last_not_of(' ') + 1);
    out.raw.erase(out.raw.find_last_not_of(' ') + 1);
    // Set last, so that an error thrown by valueof leaves the number at NaN.
    if (number) out.number = *number;
  } catch (const runerror& err) {
    out.fault = fieldfault::error;
    out.why = errorline(err.number());
    out.text.clear();
    out.raw.clear();
  }
}

void formevaluation::compute(const clockface& now, std::vector<shownfield>& into) {
  std::vector<std::size_t> every(db_.fields().size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
  // The span overload writes into[i] without growing anything, so the vector must have its full
  // size before the call. Entries already there keep their strings.
  into.resize(every.size());
  compute(now, every, into);
}

void formevaluation::compute(const clockface& now, std::span<const std::size_t> which,
                             std::span<shownfield> into) {
  // The error's line is held rather than passed on: numberof puts it on the formula fields, and
  // the rest are still computed.
  std::string stopped;
  try {
    evaluateformulas(db_);
  } catch (const runerror& err) {
    stopped = errorline(err.number());
  }
  const auto fields = db_.fields();
  // Read once, after the formulas have run, so all the fields of one call share the same inputs
  // and the same time.
  const calcinputs in = readinputs(db_, now);
  for (std::size_t i = 0; i < which.size(); ++i) {
    // Each place in which must be below the number of fields, and into must be at least as long as
    // which; neither is checked.
    const rec::field& f = fields[which[i]];
    if (into[i].name != f.name) into[i].name = f.name;
    computeone(f, in, stopped, into[i]);
  }
}

std::string fieldlines(std::span<const shownfield> fields, bool utf8, bool raw) {
  std::string out;
  // A field with a fault still gets its line, with nothing after the tab, and fields of the same
  // name each get their own.
  for (const shownfield& f : fields)
    out += exporttext(f.name, utf8) + '\t' + exporttext(raw ? f.raw : f.text, utf8) + '\n';
  return out;
}

std::string fieldjson(std::span<const shownfield> fields) {
  std::string out = "{";
  // The views point into the names in fields, which stay unchanged for the whole call.
  std::set<std::string_view> named;
  for (const shownfield& f : fields) {
    if (!named.insert(f.name).second) continue;
    // The name is already in the set, so a size above 1 means an earlier key was written and a
    // comma is due. Two fields give {"A": "1", "B": "2"}, with numbers as strings too.
    if (named.size() > 1) out += ", ";
    jsonstring(f.name, out);
    out += ": ";
    jsonstring(f.text, out);
  }
  out += "}\n";
  return out;
}

}  // namespace quintaro
