#include "scrhnd/plotwindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "calc/calcfields.h"
#include "calc/formulas.h"
#include "errors/runerror.h"
#include "keyboard/readkey.h"
#include "numbers/formatreal.h"
#include "numbers/parsereal.h"
#include "plot/plot.h"
#include "scrhnd/painting.h"
#include "scrhnd/valuestore.h"
#include "text/cp437.h"

namespace quintaro {

namespace {

constexpr std::uint8_t plotscreenattr = 0x07;
constexpr std::uint8_t plotframeattr = 0x0F;
constexpr int screenrows = 25, screencols = 80;
constexpr int leastrows = 14, leastcols = 50;

constexpr double nothing = std::numeric_limits<double>::quiet_NaN();

bool isinput(const formdb& db, std::string_view name) {
  const auto calc = calcfieldof(name);
  return (!calc || calc == calcfield::memory) && !db.hasformula(name) &&
         (!calc || !isresult(*calc));
}

bool plottable(const formdb& db, std::string_view name) {
  const auto calc = calcfieldof(name);
  return db.hasformula(name) || (calc && isresult(*calc));
}

// The input to plot against: the one typed into last, else the first.
std::optional<rec::field> inputfield(const engine& e) {
  if (e.lasttyped)
    if (auto f = e.db.fieldof(*e.lasttyped); f && f->type != fieldtype::str) return f;
  for (const rec::field& f : e.db.fields())
    if (isinput(e.db, f.name) && f.type != fieldtype::str) return f;
  return std::nullopt;
}

// The field's number with the input at `x`: none (a NaN) where it has no
// result, a run-time error or a value that is not finite.
double valueat(engine& e, const rec::field& input, std::string_view field, double x) {
  storevalue(e.db, input.name, std::string(formatreal(x).view()));
  try {
    evaluateformulas(e.db);
    std::optional<double> v;
    if (const formulaprogram* p = e.db.compiledformulas(); p && e.db.hasformula(field))
      v = p->resultof(field).value_or(std::nullopt);
    else if (const auto calc = calcfieldof(field))
      v = calcnumber(e.db, *calc);
    return v && std::isfinite(*v) ? *v : nothing;
  } catch (const runerror&) {
    return nothing;
  }
}

plotdata sample(engine& e, const rec::field& input, const std::string& field, plotspan s,
                int points) {
  plotdata d;
  d.xname = input.name;
  d.curves.push_back({field, {}});
  const std::string kept = fieldtext(e.db, input.name);
  const double step = (s.high - s.low) / std::max(1, points - 1);
  for (int k = 0; k < points; ++k) {
    double x = s.low + k * step;
    if (s.whole) {
      x = std::round(x);
      if (!d.x.empty() && x == d.x.back()) continue;
    }
    // The value as the field would hold it when typed.
    x = parsereal(formatreal(x).view()).value_or(x);
    d.x.push_back(x);
    d.curves[0].y.push_back(valueat(e, input, field, x));
  }
  storevalue(e.db, input.name, kept);
  try {
    evaluateformulas(e.db);
  } catch (const runerror&) {
    // The form's own repaint meets it again, through the error stop.
  }
  return d;
}

// The picture in the window's cells, in code page 437.
void draw(engine& e, const plotpicture& p) {
  for (int r = 0; r < p.rows; ++r) {
    std::string line(static_cast<std::size_t>(p.cols), ' ');
    for (int c = 0; c < p.cols; ++c)
      line[static_cast<std::size_t>(c)] =
          static_cast<char>(unicodetocp437(p.at(c, r)).value_or(static_cast<std::uint8_t>('?')));
    e.con.writefield(r, 0, p.cols, line);
  }
}

struct place {
  int row, col, height, width;
};

place windowplace(const formdb& db) {
  const auto size = db.windowsize();
  // A notopline record stands for the status mode "off".
  const int top = db.all<rec::notopline>().empty() ? 1 : 0;
  const int height = std::min(screenrows - top, std::max(leastrows, size ? size->rows + 3 : 0));
  const int width = std::min(screencols, std::max(leastcols, size ? size->cols + 3 : 0));
  return {top, 0, height, width};
}

// Until Esc: the plot drawn again after every key that moves its range.
void plotloop(engine& e, const rec::field& input, const std::string& field, plotspan s,
              const place& at) {
  const int cols = at.width - 2, rows = at.height - 2;
  for (bool redraw = true;;) {
    if (redraw) {
      draw(e, drawplot(sample(e, input, field, s, cols * 2), cols, rows, plotdots::blocks));
      e.con.setcursor(rows - 1, cols - 1);
      redraw = false;
    }
    const auto k = readwindowkey(e.con);
    if (!k) continue;
    const plotspan before = s;
    switch (k->kind) {
      case keykind::esc:
        return;
      case keykind::left:
      case keykind::down:
        s = moved(s, -1);
        break;
      case keykind::right:
      case keykind::up:
        s = moved(s, 1);
        break;
      case keykind::ctrlleft:
        s = scaled(s, 2.0);
        break;
      case keykind::ctrlright:
        s = scaled(s, 0.5);
        break;
      default:
        break;
    }
    redraw = s.low != before.low || s.high != before.high;
  }
}

}  // namespace

plotspan spanaround(double value, bool whole) {
  const double half = value == 0.0 ? 1.0 : std::fabs(value) / 2.0;
  return scaled({value - half, value + half, whole}, 1.0);
}

plotspan moved(plotspan s, int quarters) {
  const double by = (s.high - s.low) / 4.0 * quarters;
  s.low += by;
  s.high += by;
  return scaled(s, 1.0);
}

plotspan scaled(plotspan s, double factor) {
  const double middle = (s.low + s.high) / 2.0;
  double half = (s.high - s.low) / 2.0 * factor;
  // Not so narrow that the numbers' text could no longer tell the ends apart.
  half = std::max(half, std::max(1e-9, std::fabs(middle) * 1e-9));
  half = std::min(half, 1e300);
  s.low = middle - half;
  s.high = middle + half;
  if (s.whole) {
    s.low = std::floor(s.low);
    s.high = std::max(std::ceil(s.high), s.low + 1.0);
  }
  return s;
}

bool plotkey(engine& e) {
  const auto name = e.db.activefield();
  if (!name || !plottable(e.db, *name)) {
    e.notes.put(notekind::refusal, " F5 plots a result ", " F5: a result ");
    return false;
  }
  const auto input = inputfield(e);
  if (!input) {
    e.notes.put(notekind::refusal, " no input to plot against ", " no input ");
    return false;
  }
  const std::string field(*name);
  const double value = parsereal(fieldtext(e.db, input->name)).value_or(0.0);
  const windowpos cursor = e.con.getcursor();
  const place at = windowplace(e.db);
  e.con.openwindow(plotwindownumber, plotscreenattr, plotframeattr, at.row, at.col, at.height,
                   at.width);
  e.con.showfootnote(" \x1b\x1a move  ^\x1b ^\x1a wider narrower  Esc ");
  // No wake-up is owed to the main loop while the window waits for keys
  // (what it would do, such as keeping the form's state, waits for Esc).
  e.con.wakeby(std::nullopt);
  plotloop(e, *input, field, spanaround(value, input->type == fieldtype::int_), at);
  // What the plot covered is cleared, and the form painted again whole.
  e.con.clearfootnote();
  e.con.openwindow(plotwindownumber, plotscreenattr, 0, at.row, at.col, at.height, at.width);
  openformwindow(e, e.db.all<rec::notopline>().empty() ? "on" : "off");
  e.con.setcursor(cursor.row, cursor.col);
  return true;
}

}  // namespace quintaro
