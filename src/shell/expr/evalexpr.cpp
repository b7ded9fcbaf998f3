#include "shell/expr/evalexpr.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "errors/errorline.h"
#include "errors/runerror.h"
#include "formula/formula.h"
#include "numbers/formatreal.h"
#include "sys/writeall.h"

namespace quintaro {

namespace {

constexpr int syntaxstatus = 2;
constexpr int faultstatus = 1;

// Where an expression came from, for its fault's line: "-e:N" or "-:LINE".
struct origin {
  bool input = false;
  std::size_t number = 0;

  std::string text() const { return (input ? "-:" : "-e:") + std::to_string(number); }
};

class exprwriter {
 public:
  exprwriter(int out, const std::function<void(const std::string&)>& tell)
      : out_(out), tell_(tell) {}

  // False once the output cannot be written.
  bool evaluate(std::string_view text, const origin& from) {
    const exprresult r = evalexpression(text);
    if (r.what == exprresult::kind::value) {
      pending_ += r.text;
      pending_ += '\n';
      return true;
    }
    pending_ += '\n';
    // The results so far go out before the fault's line, so that the two
    // streams read in order on one terminal.
    if (!flush()) return false;
    switch (r.what) {
      case exprresult::kind::syntax:
        status_ = std::max(status_, syntaxstatus);
        tell_(from.text() + ":" + std::to_string(r.column) + ": " + r.text);
        break;
      case exprresult::kind::noresult:
        status_ = std::max(status_, faultstatus);
        tell_(from.text() + ": no result: " + r.text);
        break;
      default:
        status_ = std::max(status_, faultstatus);
        tell_(from.text() + ": " + errorline(r.error));
        break;
    }
    return true;
  }

  bool flush() {
    if (pending_.empty()) return true;
    if (writeall(out_, pending_) != written::all) {
      tell_(std::string("write error: ") + std::strerror(errno));
      status_ = syntaxstatus;
      return false;
    }
    pending_.clear();
    return true;
  }

  void readfailed(int error) {
    tell_(std::string("-: read error: ") + std::strerror(error));
    status_ = syntaxstatus;
  }
  int status() const noexcept { return status_; }

 private:
  int out_;
  const std::function<void(const std::string&)>& tell_;
  std::string pending_;
  int status_ = 0;
};

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The lines of `in` until its end, each evaluated as it is read. A line is
// kept up to one character past the longest formula, which is refused on
// that; the rest of a longer line is not held. False once the output cannot
// be written; a read error ends the input with its line.
bool readexpressions(int in, exprwriter& w) {
  constexpr std::size_t kept = maxformulalength + 1;
  std::vector<char> buffer(std::size_t{1} << 16);
  std::string line;
  bool inline_ = false;  // bytes of a line not ended yet
  bool nonblank = false;
  std::size_t number = 0;
  const auto finish = [&]() {
    ++number;
    std::string_view text = line;
    if (text.ends_with('\r')) text.remove_suffix(1);
    const bool ok = !nonblank || w.evaluate(text, {true, number});
    line.clear();
    inline_ = nonblank = false;
    return ok;
  };
  for (;;) {
    // Every result so far is out before waiting for more.
    if (!w.flush()) return false;
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // A non-blocking input (a coprocess's pipe) is waited for.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      w.readfailed(errno);
      break;
    }
    if (n == 0) break;
    std::string_view block(buffer.data(), static_cast<std::size_t>(n));
    while (!block.empty()) {
      const std::size_t end = std::min(block.find('\n'), block.size());
      const std::string_view part = block.substr(0, end);
      line.append(part.substr(0, std::min(part.size(), kept - std::min(kept, line.size()))));
      nonblank = nonblank || !blank(part);
      inline_ = true;
      if (end == block.size()) break;
      if (!finish()) return false;
      block.remove_prefix(end + 1);
    }
  }
  return !inline_ || finish();
}

// The column, from 1, of the byte at `at`: characters of UTF-8 count once.
std::size_t charactercolumn(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  return 1 +
         static_cast<std::size_t>(
             std::count_if(before.begin(), before.end(),
                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })) +
         (at > text.size() ? at - text.size() : 0);
}

}  // namespace

exprresult evalexpression(std::string_view text) {
  // The compiler's words for these speak of a form's formula.
  if (text.size() > maxformulalength)
    return {exprresult::kind::syntax,
            "the expression is longer than " + std::to_string(maxformulalength) + " characters",
            charactercolumn(text, maxformulalength), 0};
  if (blank(text))
    return {exprresult::kind::syntax, "the expression is empty", charactercolumn(text, text.size()),
            0};
  auto compiled = compileexpression(text);
  if (const auto* bad = std::get_if<formulaerror>(&compiled))
    return {exprresult::kind::syntax, bad->reason, charactercolumn(text, bad->at), 0};
  try {
    formulawhy why;
    const auto value = runformula(std::get<compiledformula>(compiled), &why);
    if (!value)
      return {exprresult::kind::noresult, std::string(formulanoresulttext(why.reason)), 0, 0};
    // Infinity has no number text of its own: it would read as the largest
    // finite number. Out of range, as an overflowing product is.
    if (!std::isfinite(*value)) return {exprresult::kind::runerror, {}, 0, errors::arithmetic};
    return {exprresult::kind::value, std::string(formatreal(*value).view()), 0, 0};
  } catch (const runerror& err) {
    return {exprresult::kind::runerror, {}, 0, err.number()};
  }
}

int runexpressions(std::span<const std::string> expressions, int in, int out,
                   const std::function<void(const std::string&)>& tell) {
  exprwriter w(out, tell);
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    if (expressions[i] != "-") {
      if (!w.evaluate(expressions[i], {false, i + 1})) return w.status();
      continue;
    }
    if (!readexpressions(in, w)) return w.status();
  }
  w.flush();
  return w.status();
}

}  // namespace quintaro
