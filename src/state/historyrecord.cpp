/*
 * Turns a history record into one line of tab-separated text and back, and into a JSON object. The
 * field, shown and value texts are held in code page 437: they pass through exporttext on the way
 * out and cp437field on the way in, while form and path skip that conversion. historyline and
 * parsehistoryline must agree on the order of the fields.
 */
#include "state/historyrecord.h"

#include "text/exporttext.h"
#include "text/jsonstring.h"
#include "text/utf8text.h"
#include "text/utf8tocp437.h"

namespace quintaro {

namespace {

constexpr std::size_t fixedfields = 6;

// Empty fields are kept so that positions hold: two tabs in a row give an empty view between them,
// and an empty line gives one empty view. The views point into the line, which must outlive them.
std::vector<std::string_view> splittabs(std::string_view line) {
  std::vector<std::string_view> out;
  out.reserve(12);
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

// 2027-01-04T14:05:09Z and nothing else.
bool istime(std::string_view t) noexcept {
  // A d stands for one digit and other characters for themselves. Only the shape is compared, not
  // the range of a month or an hour.
  static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != shape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (shape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != shape[i]) return false;
  return true;
}

std::optional<std::string> cp437field(std::string_view field) {
  auto text = unescapefield(field);
  // The form database never holds the character 0.
  if (!text || text->find('\0') != std::string::npos) return std::nullopt;
  // Pure ASCII text has the same bytes in both encodings and needs no conversion.
  if (asciiend(*text, 0) == text->size()) return text;
  auto converted = utf8tocp437(*text);
  if (auto* s = std::get_if<std::string>(&converted)) return std::move(*s);
  return std::nullopt;
}

void jsonmember(std::string_view name, std::string_view value, std::string& out) {
  // The opening brace alone is one character, so the first member gets no comma before it.
  if (out.size() > 1) out += ", ";
  jsonutf8(name, out);
  out += ": ";
  jsonutf8(value, out);
}

}  // namespace

std::string historyline(const historyrecord& r) {
  // splittabs cuts at every tab, so the free texts are escaped first; the time has a fixed shape
  // without tabs.
  std::string out = r.time + '\t' + escapefield(r.form) + '\t' + escapefield(r.path) + '\t' +
                    escapefield(exporttext(r.field, true)) + '\t' +
                    escapefield(exporttext(r.shown, true)) + '\t' +
                    escapefield(exporttext(r.value, true));
  for (const namedtext& t : r.inputs) out += '\t' + namedtextline(t);
  return out;
}

std::optional<historyrecord> parsehistoryline(std::string_view line) {
  const auto fields = splittabs(line);
  if (fields.size() < fixedfields || !istime(fields[0])) return std::nullopt;
  historyrecord r;
  r.time = fields[0];
  auto form = unescapefield(fields[1]);
  auto path = unescapefield(fields[2]);
  auto field = cp437field(fields[3]);
  auto shown = cp437field(fields[4]);
  auto value = cp437field(fields[5]);
  // One unreadable field refuses the whole line. The field's name must not be empty, but shown and
  // value may be.
  if (!form || !path || !field || !shown || !value || field->empty()) return std::nullopt;
  r.form = std::move(*form);
  r.path = std::move(*path);
  r.field = std::move(*field);
  r.shown = std::move(*shown);
  r.value = std::move(*value);
  for (std::size_t i = fixedfields; i < fields.size(); ++i) {
    auto t = parsenamedtext(fields[i]);
    if (!t) return std::nullopt;
    r.inputs.push_back(std::move(*t));
  }
  return r;
}

std::string historyjson(const historyrecord& r) {
  std::string out = "{";
  jsonmember("time", r.time, out);
  jsonmember("form", r.form, out);
  jsonmember("path", r.path, out);
  jsonmember("field", exporttext(r.field, true), out);
  jsonmember("text", exporttext(r.shown, true), out);
  jsonmember("value", exporttext(r.value, true), out);
  out += ", \"inputs\": {";
  // The length test in jsonmember cannot serve here, as out is already long. No inputs leaves an
  // empty object.
  bool first = true;
  for (const namedtext& t : r.inputs) {
    if (!first) out += ", ";
    first = false;
    jsonutf8(exporttext(t.name, true), out);
    out += ": ";
    jsonutf8(exporttext(t.text, true), out);
  }
  out += "}}";
  return out;
}

// UTC, to match the literal Z, in the shape istime accepts: 0 gives 1970-01-01T00:00:00Z.
std::string isotime(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace quintaro
