#include "shell/evalform.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "calc/calcfields.h"
#include "calc/formulas.h"
#include "errors/errorline.h"
#include "errors/runerror.h"
#include "scrhnd/valuestore.h"
#include "shell/exitstatus.h"
#include "shell/formcheck.h"
#include "shell/loadform.h"
#include "shell/runprogram.h"
#include "text/exporttext.h"
#include "text/quoted.h"
#include "text/utf8text.h"
#include "text/utf8tocp437.h"

namespace quintaro {

namespace {

// A text from the command line as the form holds text: UTF-8 beyond ASCII
// in code page 437, like a form file's. None, with the reason in `why`, when
// a character has no form there or is a control, which no key types.
std::optional<std::string> typedtext(std::string_view arg, std::string& why) {
  std::string text(arg);
  if (ismultibyteutf8(arg)) {
    auto converted = utf8tocp437(arg);
    if (const auto* missing = std::get_if<char32_t>(&converted)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*missing));
      why = std::string("the character ") + name + " has no code page 437 form";
      return std::nullopt;
    }
    text = std::move(std::get<std::string>(converted));
  }
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      why = "a control character cannot be typed";
      return std::nullopt;
    }
  return text;
}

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

// Sets one NAME=VALUE, or says why it cannot.
std::optional<std::string> setfield(formdb& db, std::string_view setting) {
  const std::size_t equals = setting.find('=');
  std::string why;
  const auto name = typedtext(setting.substr(0, equals), why);
  if (!name) return "no field " + quoted(setting.substr(0, equals));
  const std::string& field = *name;
  const std::string shown = "field " + quoted(field);
  const auto text = typedtext(setting.substr(equals + 1), why);
  if (!text) return shown + ": " + why;
  const std::string& value = *text;
  const auto record = db.fieldof(field);
  const auto calc = calcfieldof(field);
  // The memory is there whether the form shows it or not.
  const bool memory = calc == calcfield::memory;
  if (!record && !memory) return "no field " + quoted(field);
  if ((calc && !memory) || db.hasformula(field)) return shown + " is computed and cannot be set";
  const fieldtype type = record ? record->type : fieldtype::real;
  if (!value.empty() && !typeok(type, value))
    return shown + " takes " + std::string(typename_(type)) + ", not " + quoted(value);
  // Typing stops at the field's last cell; the memory is never typed into.
  if (!memory && value.size() > static_cast<std::size_t>(record->length))
    return shown + " holds " + std::to_string(record->length) + " characters, not " +
           std::to_string(value.size());
  storevalue(db, field, value);
  return std::nullopt;
}

void jsonstring(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32) {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::variant<std::vector<shownfield>, evalrefusal> evalform(const std::string& file,
                                                            std::span<const std::string> settings,
                                                            const clockface& now) {
  if (auto bad = checkform(file)) return evalrefusal{exitstatus::cannotstart, std::move(*bad)};
  formdb db;
  std::string failure;
  if (!loadform(file, db, failure)) return evalrefusal{exitstatus::cannotstart, failure};
  for (const std::string& s : settings)
    if (auto bad = setfield(db, s)) return evalrefusal{exitstatus::cannotstart, file + ": " + *bad};
  std::vector<shownfield> shown;
  try {
    evaluateformulas(db);
    const calcinputs in = readinputs(db, now);
    for (const rec::field& f : db.fields()) {
      fieldvalue v = valueof(db, in, f.name);
      std::string text = v.shown.value_or(std::string());
      std::string raw = v.raw.value_or(std::string());
      text.erase(text.find_last_not_of(' ') + 1);
      raw.erase(raw.find_last_not_of(' ') + 1);
      shown.push_back({f.name, std::move(text), std::move(raw)});
    }
  } catch (const runerror& err) {
    return evalrefusal{exitstatus::runerror, errorline(err.number())};
  }
  return shown;
}

std::string fieldlines(std::span<const shownfield> fields, bool utf8, bool raw) {
  std::string out;
  for (const shownfield& f : fields)
    out += exporttext(f.name, utf8) + '\t' + exporttext(raw ? f.raw : f.text, utf8) + '\n';
  return out;
}

std::string fieldjson(std::span<const shownfield> fields) {
  std::string out = "{";
  std::set<std::string_view> named;
  for (const shownfield& f : fields) {
    if (!named.insert(f.name).second) continue;
    if (named.size() > 1) out += ", ";
    jsonstring(exporttext(f.name, true), out);
    out += ": ";
    jsonstring(exporttext(f.text, true), out);
  }
  out += "}\n";
  return out;
}

}  // namespace quintaro
