#include "term/pastereader.h"

#include <string_view>

#include "text/cp437.h"

namespace quintaro {

namespace {

constexpr std::string_view startmarker = "\x1b[200~";
constexpr std::string_view endmarker = "\x1b[201~";

}  // namespace

bool pastereader::feed(std::uint8_t b) {
  if (b == static_cast<std::uint8_t>(endmarker[matched_])) {
    if (++matched_ < endmarker.size()) return false;
    matched_ = 0;
    utf8_.reset();
    return true;
  }
  // What looked like the marker was text: its Esc is dropped as a control,
  // the rest is typed.
  for (std::size_t i = 0; i < matched_; ++i) content(static_cast<std::uint8_t>(endmarker[i]));
  if (matched_ > 0) {
    matched_ = 0;
    return feed(b);  // the byte may begin the marker afresh
  }
  content(b);
  return false;
}

void pastereader::content(std::uint8_t b) {
  if (!useutf8_) {
    if (b >= 0x20 && b != 0x7F) keep(b);
    return;
  }
  switch (utf8_.feed(b)) {
    case utf8decoder::step::more:
    case utf8decoder::step::dropped:
      return;
    case utf8decoder::step::again:
      return content(b);  // what came of the malformed character is dropped
    case utf8decoder::step::done:
      break;
  }
  const char32_t ch = utf8_.value();
  if (ch < 0x80) {
    if (ch >= 0x20 && ch != 0x7F) keep(static_cast<std::uint8_t>(ch));
    return;
  }
  // Below 128 a code page 437 byte is a control or plain ASCII, which UTF-8
  // writes in one byte: a glyph such as the left arrow (27) is no Esc.
  if (const auto code = unicodetocp437(ch); code && *code >= 0x80) keep(*code);
}

void pastereader::keep(std::uint8_t code) {
  if (text_.size() < cap) text_ += static_cast<char>(code);
}

std::optional<std::string> pastesplitter::feed(std::uint8_t b, std::string& pass) {
  if (body_) {
    if (!body_->feed(b)) return std::nullopt;
    return endpaste();
  }
  if (b == static_cast<std::uint8_t>(startmarker[matched_])) {
    if (++matched_ == startmarker.size()) {
      matched_ = 0;
      body_.emplace(useutf8_);
    }
    return std::nullopt;
  }
  if (matched_ > 0) {
    flushheld(pass);
    return feed(b, pass);  // the byte may begin the marker afresh
  }
  pass += static_cast<char>(b);
  return std::nullopt;
}

void pastesplitter::flushheld(std::string& pass) {
  pass += startmarker.substr(0, matched_);
  matched_ = 0;
}

std::optional<std::string> pastesplitter::endpaste() {
  if (!body_) return std::nullopt;
  std::string text = body_->text();
  body_.reset();
  return text;
}

}  // namespace quintaro
