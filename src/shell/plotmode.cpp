/*
 * Plots curves over one sweep. There are two ways in, one from bare expressions and one from a
 * loaded form's table; both fill a plotdata with one x series and a y series per curve, then hand
 * it to the same output step, which writes SVG or a picture in characters. A refusal is told in
 * one line and returned as an exit status. The whole plot is made in memory before any of it is
 * written.
 */
#include "shell/plotmode.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "plot/plot.h"
#include "shell/exitstatus.h"
#include "shell/expr/exprplot.h"
#include "sys/writeall.h"
#include "text/exporttext.h"

namespace quintaro {

namespace {

constexpr int largest = 1000;

// The number must be the entire text: "", "80x" and "+80" are refused, as is one too large for an
// int.
std::optional<int> dimension(std::string_view text, int least) {
  int n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < least || n > largest)
    return std::nullopt;
  return n;
}

struct plotsize {
  int cols = 80, rows = 24;
};

// --size, else the terminal's (less the line the prompt takes), else
// COLUMNS and LINES, else 80x24.
std::optional<plotsize> sizeof_(const invocation& inv, const teller& tell) {
  plotsize s;
  if (inv.size) {
    // For "100x30" x is 3, giving "100" and "30". Without an 'x' the rows stay empty and the size
    // is refused.
    const std::size_t x = inv.size->find('x');
    const auto cols = dimension(std::string_view(*inv.size).substr(0, x), minplotcols);
    const auto rows = x == std::string::npos
                          ? std::nullopt
                          : dimension(std::string_view(*inv.size).substr(x + 1), minplotrows);
    if (!cols || !rows) {
      tell("option '--size' takes COLSxROWS from " + std::to_string(minplotcols) + "x" +
           std::to_string(minplotrows) + " to " + std::to_string(largest) + "x" +
           std::to_string(largest) + ", not '" + *inv.size + "'");
      return std::nullopt;
    }
    return plotsize{*cols, *rows};
  }
  winsize w{};
  // A terminal may report 0 columns when it does not know its size; the environment is asked then.
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) {
    s.cols = std::max<int>(w.ws_col, minplotcols);
    // A 24-row terminal gives 23. Small terminals are raised to the least plot size, while the
    // upper limit holds only for --size and the environment.
    s.rows = std::max<int>(w.ws_row - 1, minplotrows);
    return s;
  }
  // Each variable counts by itself: a bad COLUMNS leaves 80 while a good LINES is still used.
  for (const auto& [name, into, least] :
       {std::tuple{"COLUMNS", &s.cols, minplotcols}, std::tuple{"LINES", &s.rows, minplotrows}})
    if (const char* v = std::getenv(name))
      if (const auto n = dimension(v, least)) *into = *n;
  return s;
}

// A program starts in the "C" locale, so the user's must be set before the character set is asked
// for.
bool utf8locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Colour is for terminals only, so a pipe or file gets plain text. An empty NO_COLOR counts as
// unset.
bool colour() {
  const char* nocolor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (nocolor == nullptr || *nocolor == '\0') && term != nullptr &&
         std::strcmp(term, "dumb") != 0;
}

int writesvg(const plotdata& d, const std::string& file, const teller& tell) {
  const std::string svg = plotsvg(d);
  if (file == "-") {
    if (writeall(STDOUT_FILENO, svg) == written::all) return exitstatus::ended;
    tell(std::string("write error: ") + std::strerror(errno));
    return exitstatus::cannotstart;
  }
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const bool done = fd >= 0 && writeall(fd, svg) == written::all;
  // Saved at once, because close may overwrite errno before the failed open or write is reported.
  const int error = errno;
  // Closing can bring up a late write error, so it counts as a failure too, but only when no
  // earlier one is there to tell.
  if (fd >= 0 && close(fd) != 0 && done) {
    tell(file + ": " + std::strerror(errno));
    return exitstatus::cannotstart;
  }
  if (!done) {
    tell(file + ": " + std::strerror(error));
    return exitstatus::cannotstart;
  }
  return exitstatus::ended;
}

// The plot on standard output, or into the SVG file.
int show(const plotdata& d, const invocation& inv, const teller& tell) {
  if (inv.svg) return writesvg(d, *inv.svg, tell);
  const auto size = sizeof_(inv, tell);
  if (!size) return exitstatus::cannotstart;
  const bool utf8 = utf8locale();
  const plotpicture p =
      drawplot(d, size->cols, size->rows, utf8 ? plotdots::braille : plotdots::ascii);
  std::string text = plottext(p, colour());
  if (!utf8) {
    // Only ASCII reaches a terminal of another character set: a character
    // of a name beyond it is one '?'.
    std::string ascii;
    // A two-byte character such as C3 A9 gives '?' for C3 and nothing for A9, which keeps the
    // columns aligned.
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 128)
        ascii += c;
      else if ((u & 0xC0) != 0x80)
        ascii += '?';
    }
    text = std::move(ascii);
  }
  if (writeall(STDOUT_FILENO, text) == written::all) return exitstatus::ended;
  tell(std::string("write error: ") + std::strerror(errno));
  return exitstatus::cannotstart;
}

}  // namespace

int plotexpressions(const invocation& inv, const teller& tell) {
  std::optional<sweep> only;
  for (const std::string& s : inv.settings) {
    // Three outcomes: empty when the setting does not have the form of a sweep, a string saying
    // why a sweep is refused, or the sweep itself.
    const auto parsed = parsesweep(s);
    if (!parsed) {
      tell("'" + s + "' is no sweep NAME=FROM:TO[:STEP] or NAME=FROM:TO/COUNT");
      return exitstatus::cannotstart;
    }
    if (const auto* why = std::get_if<std::string>(&*parsed)) {
      tell(*why);
      return exitstatus::cannotstart;
    }
    if (only) {
      tell("a plot takes one sweep");
      return exitstatus::cannotstart;
    }
    only = std::get<sweep>(*parsed);
  }
  if (!only) {
    tell("a plot needs a sweep NAME=FROM:TO[:STEP]");
    return exitstatus::cannotstart;
  }
  // inv.plot must be set by now, as it is read without a check.
  auto curves = exprcurves(*inv.plot, *only);
  if (const auto* bad = std::get_if<std::string>(&curves)) {
    tell("--plot " + *bad);
    return exitstatus::cannotstart;
  }
  auto& series = std::get<exprseries>(curves);
  plotdata d{only->name, std::move(series.x), {}};
  for (std::size_t i = 0; i < series.names.size(); ++i)
    d.curves.push_back({series.names[i], std::move(series.ys[i])});
  return show(d, inv, tell);
}

int plotfields(sweeptable& t, const invocation& inv, const clockface& now, const teller& tell) {
  if (t.sweeps().size() != 1) {
    tell(t.file() + ": a plot takes one sweep NAME=FROM:TO[:STEP]");
    return exitstatus::cannotstart;
  }
  plotdata d;
  // Column 0 is the swept name and the others are curves, so column c belongs to curve c - 1.
  // Names are kept in UTF-8 here; the output step reduces them to ASCII where the locale needs it.
  d.xname = exporttext(t.columns()[0], true);
  for (std::size_t c = 1; c < t.columns().size(); ++c)
    d.curves.push_back({exporttext(t.columns()[c], true), {}});
  std::vector<shownfield> cells;
  for (std::size_t k = 0; k < t.rows(); ++k) {
    // Each row adds one x and one y per curve, so the series stay equally long.
    t.row(k, now, cells);
    d.x.push_back(cells[0].number);
    for (std::size_t c = 1; c < cells.size(); ++c) d.curves[c - 1].y.push_back(cells[c].number);
  }
  return show(d, inv, tell);
}

}  // namespace quintaro
