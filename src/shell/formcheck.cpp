#include "shell/formcheck.h"

#include <deque>
#include <vector>

#include "calc/formulas.h"
#include "console/console.h"
#include "errors/errorline.h"
#include "errors/runerror.h"
#include "formdb/formfile.h"
#include "scrhnd/engine.h"
#include "scrhnd/painting.h"
#include "shell/loadform.h"
#include "shell/runprogram.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

// The form is painted as a run paints it, on a screen nobody sees: no key
// ever arrives, and the clock is the real one.
class unseenbackend final : public backend {
 public:
  void pollkeys(inputqueue& /*keys*/) override {}
  void waitkeys(inputqueue& /*keys*/, const screen& /*shown*/, screenpos /*cursor*/,
                bool /*idle*/) override {}
  void discardinput() override {}
  void bell() override {}
  clockreading now() override { return readsystemclock(); }
};

// The line of each record of a kind, in the order the database keeps them.
struct recordlines {
  std::vector<long> windowsizes, fields, txtfields;

  void note(const rec::record& r, long line) {
    if (std::holds_alternative<rec::windowsize>(r.kind)) windowsizes.push_back(line);
    if (std::holds_alternative<rec::field>(r.kind)) fields.push_back(line);
    if (std::holds_alternative<rec::txtfield>(r.kind)) txtfields.push_back(line);
  }
};

}  // namespace

std::optional<std::string> checkform(const std::string& filename) {
  formdb db;
  recordlines lines;
  std::string failure;
  if (!loadform(filename, db, failure,
                [&](const rec::record& r, long line) { lines.note(r, line); }))
    return failure;

  unseenbackend unseen;
  console con(unseen);
  engine e{db, con};
  const auto at = [&](long line, const std::string& why) {
    return filename + ":" + std::to_string(line) + ": " + why;
  };
  const rec::windowsize size = *db.windowsize();
  const std::string inside = "(rows 0 to " + std::to_string(size.rows) + ", columns 0 to " +
                             std::to_string(size.cols) + ")";
  try {
    openformwindow(e, "off");
  } catch (const runerror&) {
    // The frame takes three rows and three columns of the screen.
    return at(lines.windowsizes.front(), "the window does not fit the " +
                                             std::to_string(screen::cols) + "x" +
                                             std::to_string(screen::rows) + " screen (rows 0 to " +
                                             std::to_string(screen::rows - 3) + ", columns 0 to " +
                                             std::to_string(screen::cols - 3) + ")");
  }
  // The formulas of a form are computed before its first field is painted.
  try {
    evaluateformulas(db);
  } catch (const runerror& err) {
    const rec::formula& f = db.formulas()[db.compiledformulas()->stoppedin().value_or(0)];
    return at(f.line, "formula for " + quoted(f.name) + ": " + errorline(err.number()));
  }
  const calcinputs in = readinputs(db, readclock(e.con));
  // In the order of the first painting, so the first fault named is the one
  // a run would stop on.
  for (std::size_t i = 0; i < db.fields().size(); ++i) {
    const rec::field& f = db.fields()[i];
    const std::string what = "field " + quoted(f.name);
    try {
      showfield(e, f, in);
    } catch (const runerror& err) {
      if (err.number() == errors::posoutside)
        return at(lines.fields[i], what + " lies outside the window " + inside);
      return at(lines.fields[i], what + ": " + errorline(err.number()));
    }
  }
  for (std::size_t i = 0; i < db.txtfields().size(); ++i) {
    try {
      showtxtfield(e, db.txtfields()[i]);
    } catch (const runerror&) {
      return at(lines.txtfields[i], "txtfield lies outside the window " + inside);
    }
  }
  return std::nullopt;
}

}  // namespace quintaro
