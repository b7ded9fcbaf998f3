/*
 * Carries texts between the form database, in code page 437, and lines of UTF-8. Writing converts
 * first and escapes after; reading splits at '=', unescapes and then converts, undoing those steps
 * in reverse. currenttexts takes the texts out of a form, and applytexts puts them into one,
 * judging each by the fields that form has.
 */
#include "state/namedtext.h"

#include <algorithm>
#include <variant>

#include "text/exporttext.h"
#include "text/utf8text.h"
#include "text/utf8tocp437.h"

namespace quintaro {

namespace {

std::optional<std::string> fromutf8(std::string_view text) {
  if (asciiend(text, 0) == text.size()) return std::string(text);
  auto converted = utf8tocp437(text);
  if (auto* s = std::get_if<std::string>(&converted)) return std::move(*s);
  return std::nullopt;
}

// \xNN for a control, which would reach a terminal that prints the line.
void appendhex(unsigned char c, std::string& out) {
  static constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 15];
}

// Lower case only, as appendhex writes it: unescapefield refuses "\x1B" but takes "\x1b".
int hexvalue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string escapefield(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Bytes from 128 up pass unchanged; without the cast to unsigned, a signed char would make them
  // negative and so escape them as controls.
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (static_cast<unsigned char>(c) < 32 || c == 127)
      appendhex(static_cast<unsigned char>(c), out);
    else
      out += c;
  }
  return out;
}

std::optional<std::string> unescapefield(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x': {
        // `i` stands on the 'x' here. In "\x1b" it is 1 and the size 4, so both digits exist, and
        // 1 * 16 + 11 gives 27. A failed `high` keeps text[i + 2] from being read past the end.
        const int high = i + 2 < text.size() ? hexvalue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexvalue(text[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string namedtextline(const namedtext& t) {
  return escapefield(exporttext(t.name, true)) + '=' + escapefield(exporttext(t.text, true));
}

std::optional<namedtext> parsenamedtext(std::string_view line) {
  // The first '=' splits, so "A=B=C" is the name A with the text "B=C"; escapefield leaves '='
  // alone, so a name must hold none.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return std::nullopt;
  auto name = unescapefield(line.substr(0, equals));
  auto text = unescapefield(line.substr(equals + 1));
  if (!name || !text) return std::nullopt;
  auto cpname = fromutf8(*name);
  auto cptext = fromutf8(*text);
  if (!cpname || !cptext) return std::nullopt;
  // A text the form database cannot hold.
  if (cpname->find('\0') != std::string::npos || cptext->find('\0') != std::string::npos)
    return std::nullopt;
  return namedtext{std::move(*cpname), std::move(*cptext)};
}

std::vector<namedtext> currenttexts(const formdb& db, std::span<const std::string> names) {
  std::vector<namedtext> out;
  out.reserve(names.size());
  for (const std::string& name : names)
    out.push_back({name, std::string(db.textof(name).value_or(std::string_view()))});
  return out;
}

std::size_t applytexts(formdb& db, std::span<const namedtext> texts,
                       std::span<const std::string> names, formdb::textcheck check) {
  std::size_t taken = 0;
  for (const namedtext& t : texts) {
    if (std::find(names.begin(), names.end(), t.name) == names.end()) continue;
    const auto field = db.fieldof(t.name);
    std::string text = t.text;
    // A negative length counts as 0. With a length of 3, "12345" becomes "123", and it is this cut
    // text that `check` sees.
    if (field && text.size() > static_cast<std::size_t>(std::max<int>(field->length, 0)))
      text.resize(static_cast<std::size_t>(std::max<int>(field->length, 0)));
    if (!text.empty() && !check(field ? field->type : fieldtype::real, text)) continue;
    // Old values go only once the new text has passed, so a refused one leaves the field as it
    // was. An empty text skips the check, records nothing and still counts as taken.
    db.removevalues(t.name);
    if (!text.empty()) db.recordvalue(t.name, std::move(text));
    ++taken;
  }
  return taken;
}

}  // namespace quintaro
