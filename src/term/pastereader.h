#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "text/utf8decoder.h"

namespace quintaro {

// The body of a bracketed paste, read byte by byte up to its end marker
// (ESC [ 2 0 1 ~), as the code page 437 text it types: control characters
// (below 32, and 127) are dropped; with UTF-8 on, a character becomes its
// code page 437 byte from 128 up as typed text does and is dropped otherwise,
// and malformed UTF-8 is dropped; with UTF-8 off, bytes from 128 up are
// themselves. Characters past the first `cap` are dropped, so a paste of
// any length takes bounded memory.
class pastereader {
 public:
  static constexpr std::size_t cap = 1000;

  explicit pastereader(bool utf8) noexcept : useutf8_(utf8) {}

  // Takes the next byte; true when it completed the end marker.
  bool feed(std::uint8_t b);
  // The text so far.
  const std::string& text() const noexcept { return text_; }

 private:
  void content(std::uint8_t b);
  void keep(std::uint8_t code);

  bool useutf8_;
  std::string text_;
  std::size_t matched_ = 0;  // bytes of the end marker seen so far
  utf8decoder utf8_;
};

// Takes bracketed pastes out of the bytes a terminal sends: what lies
// between the start marker (ESC [ 2 0 0 ~) and the end marker is a paste,
// read by a pastereader; every other byte goes on to the key parser, in its
// order.
class pastesplitter {
 public:
  explicit pastesplitter(bool utf8) noexcept : useutf8_(utf8) {}

  // One byte. What goes on to the key parser is appended to `pass`; a paste
  // that the byte ended is given back, and came after all of `pass`.
  std::optional<std::string> feed(std::uint8_t b, std::string& pass);
  // Whether bytes that may begin a start marker are held back.
  bool holding() const noexcept { return matched_ > 0; }
  // No more bytes came in time: the held bytes go on to `pass`.
  void flushheld(std::string& pass);
  bool inpaste() const noexcept { return body_.has_value(); }
  // Ends the paste under way without its end marker: what came of it.
  std::optional<std::string> endpaste();

 private:
  bool useutf8_;
  std::size_t matched_ = 0;  // bytes of the start marker seen so far
  std::optional<pastereader> body_;
};

}  // namespace quintaro
