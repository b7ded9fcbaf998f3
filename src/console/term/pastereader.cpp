#include "console/term/pastereader.h"

#include <string_view>

#include "console/term/cp437.h"

namespace quintaro {

namespace {

constexpr std::string_view endmarker = "\x1b[201~";

}  // namespace

bool pastereader::feed(std::uint8_t b) {
  if (b == static_cast<std::uint8_t>(endmarker[matched_])) {
    if (++matched_ < endmarker.size()) return false;
    matched_ = 0;
    utf8left_ = 0;
    return true;
  }
  // What looked like the marker was text: its Esc is dropped as a control,
  // the rest is typed.
  for (std::size_t i = 0; i < matched_; ++i) content(static_cast<std::uint8_t>(endmarker[i]));
  matched_ = 0;
  if (b == static_cast<std::uint8_t>(endmarker[0])) {
    content(b);
    matched_ = 1;
    return false;
  }
  content(b);
  return false;
}

void pastereader::content(std::uint8_t b) {
  if (utf8left_ > 0) {
    if (b >= utf8low_ && b <= utf8high_) return utf8byte(b);
    utf8left_ = 0;  // malformed: what came of the character is dropped
  }
  if (b < 0x20 || b == 0x7F) return;
  if (b < 0x80 || !utf8_) return keep(b);
  utf8low_ = 0x80;
  utf8high_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    utf8left_ = 1;
    utf8char_ = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8left_ = 2;
    utf8char_ = b & 0x0Fu;
    if (b == 0xE0) utf8low_ = 0xA0;   // no overlong forms
    if (b == 0xED) utf8high_ = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8left_ = 3;
    utf8char_ = b & 0x07u;
    if (b == 0xF0) utf8low_ = 0x90;
    if (b == 0xF4) utf8high_ = 0x8F;  // nothing above U+10FFFF
  }
  // any other byte from 128 up is no lead byte: dropped
}

void pastereader::utf8byte(std::uint8_t b) {
  utf8char_ = (utf8char_ << 6) | (b & 0x3Fu);
  utf8low_ = 0x80;
  utf8high_ = 0xBF;
  if (--utf8left_ > 0) return;
  // Below 128 a code page 437 byte is a control or plain ASCII, which UTF-8
  // writes in one byte: a glyph such as the left arrow (27) is no Esc.
  if (const auto code = unicodetocp437(utf8char_); code && *code >= 0x80) keep(*code);
}

void pastereader::keep(std::uint8_t code) {
  if (text_.size() < cap) text_ += static_cast<char>(code);
}

}  // namespace quintaro
