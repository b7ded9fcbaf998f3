#include "term/keyparser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "term/keytables.h"
#include "term/mousereport.h"
#include "text/cp437.h"

namespace quintaro {

namespace {

constexpr std::uint8_t esc = pcbyte::esc;
// Longer escape sequences are not keys; they are skipped to their end.
constexpr std::size_t maxheld = 32;

bool isparam(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool isintermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool isfinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool isprintable(std::uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// How one more byte continues an escape sequence held so far.
enum class step { more, done, broken };

step nextstep(std::string_view held, std::uint8_t b) {
  if (held.size() == 1) {
    if (b == '[' || b == 'O') return step::more;
    if (b == esc || b >= 0x80) return step::broken;
    return step::done;  // Alt with a character or a control
  }
  if (held[1] == 'O') {
    if (isparam(b)) return step::more;  // modifier forms such as Esc O 5 D
    return isprintable(b) ? step::done : step::broken;
  }
  if (held.size() == 2) {
    if (b == '[' || b == 'M') return step::more;
  } else if (held[2] == '[') {
    return isprintable(b) ? step::done : step::broken;  // Esc [ [ A
  } else if (held[2] == 'M') {
    return held.size() == 5 ? step::done : step::more;  // X10 mouse: 3 raw bytes
  }
  if (b == '$' && held.size() > 2 &&
      held.find_first_not_of("0123456789", 2) == std::string_view::npos)
    return step::done;  // rxvt's Shift forms end in $, which the grammar calls an intermediate
  if (isparam(b) || isintermediate(b)) return step::more;
  return isfinal(b) ? step::done : step::broken;
}

void put(pckey key, std::deque<std::uint8_t>& out) {
  if (key.extended) out.push_back(0);
  out.push_back(key.code);
}

}  // namespace

bool keyparser::addsequence(std::string_view seq, pckey key) {
  if (seq.size() < 2 || static_cast<std::uint8_t>(seq[0]) != esc || key.code == 0) return false;
  for (std::size_t i = 1; i < seq.size(); ++i) {
    step s = nextstep(seq.substr(0, i), static_cast<std::uint8_t>(seq[i]));
    if (s == step::broken || (s == step::done) != (i + 1 == seq.size())) return false;
  }
  taught_.emplace_back(std::string(seq), key);
  taughtsorted_ = false;
  return true;
}

void keyparser::feed(std::string_view bytes, std::deque<std::uint8_t>& out) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), out);
}

void keyparser::feed(std::uint8_t b, std::deque<std::uint8_t>& out) {
  switch (mode_) {
    case mode::escape:
      return sequencebyte(b, out);
    case mode::string:
      return stringbyte(b);
    case mode::overlong:
      if (isparam(b) || isintermediate(b)) return;
      toground();
      if (isfinal(b)) return;
      break;  // a control or a high byte is no part of it and counts for itself
    case mode::ground:
      break;
  }
  if (utf8_.pending()) return utf8byte(b, utf8drop_, out);
  ground(b, out);
}

void keyparser::ground(std::uint8_t b, std::deque<std::uint8_t>& out) {
  if (b == esc) {
    mode_ = mode::escape;
    held_.assign(1, static_cast<char>(esc));
    return;
  }
  if (b >= 0x80) {
    if (useutf8_)
      utf8byte(b, false, out);
    else
      out.push_back(b);
    return;
  }
  switch (b) {
    case 0:
      put(pckey::ext(pcext::ctrlat), out);
      break;  // Ctrl-@, as the PC has it
    case pcbyte::ctrlbackspace:
      out.push_back(pcbyte::backspace);
      break;
    default:
      out.push_back(b);
      break;
  }
}

void keyparser::sequencebyte(std::uint8_t b, std::deque<std::uint8_t>& out) {
  const bool endofstring = std::exchange(afterstring_, false);
  const step next = nextstep(held_, b);
  if (dropping_ && held_.size() == 1 && next != step::more &&
      !opensstring(held_ + static_cast<char>(b))) {
    // A discarded Esc that no key string follows: only the Esc is dropped.
    toground();
    feed(b, out);
    return;
  }
  switch (next) {
    case step::more:
      if (held_.size() >= maxheld) {
        toground();
        mode_ = mode::overlong;
        return;
      }
      held_.push_back(static_cast<char>(b));
      return;
    case step::done:
      held_.push_back(static_cast<char>(b));
      complete(out);
      return;
    case step::broken:
      if (held_.size() == 1) {
        if (b == esc) {
          // The Esc that ended a string was no ST; this one starts anew.
          if (endofstring) return;
          // Esc Esc is Alt-Esc, which the program takes as Esc.
          if (meta_) out.push_back(esc);
          meta_ = !meta_;
          return;
        }
        toground();  // Alt with a character from 128 up: dropped
        if (useutf8_) utf8byte(b, true, out);
        return;
      }
      // A control or a high byte inside a sequence: the sequence is dropped,
      // the byte counts for itself.
      toground();
      feed(b, out);
      return;
  }
}

void keyparser::stringbyte(std::uint8_t b) {
  switch (b) {
    case 0x07:  // BEL, the terminator xterm answers with
      endstring(false);
      toground();
      return;
    case 0x18:  // CAN and SUB cancel a string
    case 0x1A:
      toground();
      return;
    case esc:
      // ST is Esc \; any other Esc ends the string too, and starts an
      // escape sequence of its own.
      endstring(false);
      toground();
      mode_ = mode::escape;
      held_.assign(1, static_cast<char>(esc));
      afterstring_ = true;
      return;
    default:
      // U+009C, ST in UTF-8.
      if (useutf8_ && stringlead_ && b == 0x9C) {
        endstring(true);
        toground();
        return;
      }
      stringlead_ = useutf8_ && b == 0xC2;
      stringbody(b);
      return;
  }
}

void keyparser::stringbody(std::uint8_t b) noexcept {
  // Nothing of a body is kept but the first bytes of a DCS string, for a
  // short reply: a string of any length takes no memory.
  if (stringopener_ != 'P' || replylength_ > maxreply + 1) return;
  if (replylength_ < replybody_.size()) replybody_[replylength_] = static_cast<char>(b);
  ++replylength_;
}

void keyparser::endstring(bool c1st) {
  if (stringopener_ != 'P' || !reply_) return;
  std::size_t length = replylength_;
  // The 0xC2 of a UTF-8 ST is no part of the body.
  if (c1st && length > 0) --length;
  if (length <= maxreply) reply_(std::string_view(replybody_.data(), length));
}

bool keyparser::c1opens(char32_t ch, std::deque<std::uint8_t>& out) {
  char form = 0;
  switch (ch) {
    case 0x9B:
      form = '[';
      break;
    case 0x9D:
      form = ']';
      break;
    case 0x90:
      form = 'P';
      break;
    case 0x9F:
      form = '_';
      break;
    case 0x9E:
      form = '^';
      break;
    case 0x98:
      form = 'X';
      break;
    default:
      return false;
  }
  toground();
  ground(esc, out);
  feed(static_cast<std::uint8_t>(form), out);
  return true;
}

void keyparser::utf8byte(std::uint8_t b, bool drop, std::deque<std::uint8_t>& out) {
  utf8drop_ = drop;
  switch (utf8_.feed(b)) {
    case utf8decoder::step::more:
    case utf8decoder::step::dropped:
      return;
    case utf8decoder::step::again:
      feed(b, out);  // malformed: what came so far is dropped
      return;
    case utf8decoder::step::done:
      break;
  }
  if (c1opens(utf8_.value(), out)) return;
  if (drop) return;
  // Below 128 a code page 437 byte is a control or plain ASCII; a glyph
  // such as the left arrow (27) must not act as Esc.
  if (auto code = unicodetocp437(utf8_.value()); code && *code >= 128) out.push_back(*code);
}

void keyparser::complete(std::deque<std::uint8_t>& out) {
  const std::string seq = std::exchange(held_, {});
  const bool meta = meta_;
  const bool drop = dropping_;
  toground();
  if (opensstring(seq)) {
    // No terminal sends Alt with a string of its own: the Esc before it is
    // the Esc key, typed just before the terminal's reply came.
    if (meta && !drop) out.push_back(esc);
    mode_ = mode::string;
    stringopener_ = seq.back();
    return;
  }
  if (auto report = mousereportof(seq)) {
    if (mouse_ && !drop) mouse_(*report);
    return;
  }
  auto key = lookup(seq);
  if (key && meta) key = altform(*key);
  if (key && !drop) put(*key, out);
}

std::optional<pckey> keyparser::lookup(std::string_view seq) const {
  if (!taughtsorted_) {
    // Stable, so that of equal sequences the one taught last comes last and
    // is kept.
    std::stable_sort(taught_.begin(), taught_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto kept = taught_.begin();
    for (auto it = taught_.begin(); it != taught_.end(); ++it) {
      if (kept != taught_.begin() && std::prev(kept)->first == it->first)
        std::prev(kept)->second = it->second;
      else if (kept++ != it)
        *std::prev(kept) = std::move(*it);
    }
    taught_.erase(kept, taught_.end());
    taughtsorted_ = true;
  }
  const auto it = std::lower_bound(taught_.begin(), taught_.end(), seq,
                                   [](const auto& a, std::string_view b) { return a.first < b; });
  if (it != taught_.end() && it->first == seq) return it->second;
  return builtinkey(seq);
}

void keyparser::flush(std::deque<std::uint8_t>& out) {
  // An Esc that ended a string is the first half of its ST, not the Esc key.
  if (mode_ == mode::escape && held_.size() == 1 && !dropping_ && !afterstring_) out.push_back(esc);
  toground();
  utf8_.reset();
  utf8drop_ = false;
}

void keyparser::discard() noexcept {
  if (mode_ == mode::escape) dropping_ = true;
  if (utf8_.pending()) utf8drop_ = true;
}

void keyparser::toground() noexcept {
  mode_ = mode::ground;
  held_.clear();
  meta_ = false;
  dropping_ = false;
  afterstring_ = false;
  stringopener_ = 0;
  stringlead_ = false;
  replylength_ = 0;
}

}  // namespace quintaro
