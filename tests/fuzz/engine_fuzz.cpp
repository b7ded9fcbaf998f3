// The whole form engine on arbitrary key bytes, through the program's own
// runprogram (or runform, for the status line) on the memory console. The form is the shipped one
// or a small random one built from the input's last bytes (see readform); the rest of the input is
// the keys, one key press per batch, as a user types after looking at the screen.
//
// Every time the program rests the form database and the cursor are checked;
// a rest after a whole repaint also checks that no calculator rule would have
// raised a run-time error. A run-time error must be one that the calculator
// rules raise from the operand texts stored at that moment.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calcvalue.h"
#include "console/console.h"
#include "console/screen.h"
#include "errors/runerror.h"
#include "formdb/formdb.h"
#include "formdb/formfile.h"
#include "formdb/records.h"
#include "fuzzcheck.h"
#include "numbers/formatreal.h"
#include "numbers/parsereal.h"
#include "scrhnd/engine.h"
#include "scrhnd/keyhelp.h"
#include "scrhnd/painting.h"
#include "scrhnd/plotwindow.h"
#include "shell/errorstop.h"
#include "shell/runform.h"
#include "shell/runprogram.h"
#include "support/consoleview.h"
#include "support/memorybackend.h"

namespace quintaro {
namespace {

using fuzz::printable;

formdb shippedform;

// ---- The calculator's run-time errors, by the rules -----------------------

bool outofrange(double r) {
  return !std::isfinite(r) || (r != 0 && std::fabs(r) < std::numeric_limits<double>::min());
}

// The run-time errors that painting the fields named could raise: every
// checked operation that the field's rule reaches, after its guards.
std::set<int> errorsof(const formdb& db) {
  std::optional<double> x, y;
  if (const auto t = db.textof("FirstNo")) x = parsereal(*t);
  if (const auto t = db.textof("SecondNo")) y = parsereal(*t);
  std::set<int> raised;
  // Each rule stops at its first error, as the program does.
  auto check = [&](double r, int error) {
    if (outofrange(r)) raised.insert(error);
    return !outofrange(r);
  };
  constexpr int sum = errors::arithmetic, quotient = errors::division, log = errors::logarithm;
  auto power = [&](double base, double exponent) {
    if (!check(*x * *y, sum) || *x * *y == 0) return;
    check(std::log(std::fabs(base)) * exponent, sum);
  };
  for (const rec::field& f : db.fields()) {
    const std::string_view n = f.name;
    const bool two = x && y;
    if (n == "Mult" && two) check(*x * *y, sum);
    if (n == "Sum" && two) check(*x + *y, sum);
    if (n == "Dif" && two) check(*x - *y, sum);
    if (n == "Quo" && two && std::fabs(*y) > 0) check(*x / *y, quotient);
    if (n == "QuR" && two && std::fabs(*x) > 0) check(*y / *x, quotient);
    if (n == "XtoY" && two) power(*x, *y);
    if (n == "YtoX" && two) power(*y, *x);
    if (n == "YrtX" && two && check(*x * *y, sum) && *x * *y != 0)
      check(std::log(std::fabs(*x)) / *y, quotient);
    if ((n == "LnX" || n == "LogX") && x && std::fabs(*x) > 0) {
      if (std::isinf(*x)) {
        raised.insert(log);
      } else {
        const double l = std::log(std::fabs(*x)) * (n == "LogX" ? 0.4342944819032518 : 1.0);
        check(l * (std::fabs(*x) / *x), sum);
      }
    }
    if ((n == "SinX" || n == "CosX" || n == "TanX" || n == "AcTX") && x &&
        check(*x * std::numbers::pi, sum))
      check(*x * std::numbers::pi / 180, quotient);
  }
  return raised;
}

std::string operands(const formdb& db) {
  auto t = [&](std::string_view name) {
    const auto v = db.textof(name);
    return v ? printable(*v) : std::string("none");
  };
  return "FirstNo " + t("FirstNo") + ", SecondNo " + t("SecondNo");
}

// ---- What holds whenever the program rests -----------------------------------

struct session {
  formdb db;
  std::string mode = "off";
  bool uniquenames = true;
  int rests = 0;
};

bool overlap(int row, int col, int length, int row2, int col2, int length2) {
  return row == row2 && col < col2 + length2 && col2 < col + length;
}

// After a whole repaint every field shows what the calculator gives for it,
// cut or padded to its length, in the field attribute; a field that a later
// field or a fixed text overlaps is not checked.
void checkscreen(const formdb& db, console& con) {
  constexpr std::uint8_t fieldattr = 0x70;
  const auto inner = testing::innerarea(con, formwindownumber);
  const auto fields = db.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const rec::field& f = fields[i];
    bool covered = false;
    for (std::size_t j = i + 1; j < fields.size(); ++j)
      covered = covered ||
                overlap(f.row, f.col, f.length, fields[j].row, fields[j].col, fields[j].length);
    for (const rec::txtfield& t : db.txtfields())
      covered = covered || overlap(f.row, f.col, f.length, t.row, t.col, t.length);
    if (covered) continue;
    std::string cells;
    for (int k = 0; k < f.length; ++k) {
      const cell c = testing::display(con).at(inner->top + f.row, inner->left + f.col + k);
      FUZZ_REQUIRE(c.attr == fieldattr, "a field's cells have the field attribute", f.name);
      cells += static_cast<char>(c.ch);
    }
    // An input field without text keeps what the editor last wrote there.
    // What the field's cells show: a number result fitted to them.
    const auto text = screentext(db, readinputs(db, readclock(con)), f);
    if (!text) continue;
    std::string expected = text->substr(0, static_cast<std::size_t>(f.length));
    expected.resize(static_cast<std::size_t>(f.length), ' ');
    FUZZ_REQUIRE(cells == expected, "a repainted field shows its value",
                 f.name + " shows " + printable(cells) + ", its value is " + printable(*text));
  }
}

void checkstate(const session& s, console& con, bool repainted) {
  const formdb& db = s.db;
  FUZZ_REQUIRE(testing::records<rec::actfield>(db).size() <= 1, "at most one actfield");
  FUZZ_REQUIRE(testing::records<rec::insmode>(db).size() <= 1, "at most one insmode");
  FUZZ_REQUIRE(db.notopline() == (s.mode == "off"), "notopline exactly in the mode \"off\"");

  std::set<std::string_view> named;
  for (const rec::value& v : testing::records<rec::value>(db)) {
    FUZZ_REQUIRE(named.insert(v.name).second, "at most one value per field", v.name);
    FUZZ_REQUIRE(!v.text.empty(), "a value is never empty", v.name);
    FUZZ_REQUIRE(v.text.find('\0') == std::string::npos, "a value never holds the character 0",
                 v.name);
  }
  for (const rec::field& f : db.fields()) {
    const auto text = db.textof(f.name);
    if (!text) continue;
    // A field's text is cut to the field; only Enter copies a display text
    // (23 characters at most) into an operand or the memory as it stands.
    const auto first = db.fieldof(f.name);
    std::size_t longest = static_cast<std::size_t>(std::max<int>(0, first->length));
    if (f.name == "FirstNo" || f.name == "SecondNo" || f.name == "Memory")
      longest = std::max(longest, realtext::capacity);
    // Recalled from the memory, which may hold a text as long as its own field.
    if (const auto memory = db.fieldof("Memory"); memory && f.name != "Memory")
      if (f.name == "FirstNo" || f.name == "SecondNo")
        longest = std::max(longest, static_cast<std::size_t>(std::max<int>(0, memory->length)));
    FUZZ_REQUIRE(text->size() <= longest, "no field text longer than its field",
                 f.name + " holds " + printable(*text));
  }

  FUZZ_REQUIRE(con.currentwindow() == formwindownumber, "the form window stays current");
  const auto inner = testing::innerarea(con, formwindownumber);
  FUZZ_REQUIRE(inner.has_value(), "the form window is open");
  const windowpos at = con.getcursor();
  FUZZ_REQUIRE(at.row >= 0 && at.row < inner->height && at.col >= 0 && at.col < inner->width,
               "the cursor stays in the form window's inner area",
               std::to_string(at.row) + "," + std::to_string(at.col));

  const auto active = db.activefield();
  FUZZ_REQUIRE(active.has_value(), "a field is active once the form runs");
  const auto f = db.fieldof(*active);
  FUZZ_REQUIRE(f.has_value(), "the active field is a field of the form", std::string(*active));
  // With names that repeat, the moves inside a field measure the first field
  // of the name while the cursor may stand in another.
  if (s.uniquenames) {
    FUZZ_REQUIRE(
        at.row == f->row && at.col >= f->col && at.col < f->col + std::max<int>(1, f->length),
        "the cursor stands in the active field",
        std::string(*active) + " at " + std::to_string(f->row) + "," + std::to_string(f->col) +
            " length " + std::to_string(f->length) + ", cursor " + std::to_string(at.row) + "," +
            std::to_string(at.col));
  }
  if (repainted) {
    const auto pending = errorsof(db);
    FUZZ_REQUIRE(pending.empty(), "a whole repaint raises the errors the rules raise",
                 "no error, but the rules raise " + std::to_string(*pending.begin()) + " with " +
                     operands(db));
    checkscreen(db, con);
  }
}

// A memory console that checks the engine every time the program rests.
class checkingbackend : public memorybackend {
 public:
  void attach(session& s, console& con) {
    session_ = &s;
    console_ = &con;
  }
  void waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) override {
    // The run-time error stop, F1's list of the keys and F5's plot wait for
    // their keys in windows of their own.
    const int current = console_->currentwindow();
    if (current != errorwindownumber && current != keyhelpwindownumber &&
        current != plotwindownumber)
      checkstate(*session_, *console_, idle);
    ++session_->rests;
    memorybackend::waitkeys(keys, shown, cursor, idle);
  }

 private:
  session* session_ = nullptr;
  console* console_ = nullptr;
};

// ---- Random small forms ------------------------------------------------------

constexpr std::array<std::string_view, 25> names = {
    "FirstNo", "SecondNo", "Memory", "Mult", "Sum", "Dif",     "Quo",    "QuR",  "XtoY",
    "YtoX",    "YrtX",     "Pi",     "EtoX", "LnX", "LogX",    "SinX",   "CosX", "TanX",
    "AcTX",    "date",     "time",   "a",    "b",   "firstno", "Memory "};

std::string textwithout0(FuzzedDataProvider& p, std::size_t most) {
  std::string t = p.ConsumeRandomLengthString(most);
  std::replace(t.begin(), t.end(), '\0', ' ');
  return t;
}

// A form whose window and fields fit the screen; the engine's state records
// start as the form file may give them (values that fit, insert mode). One
// form in 16 is wild: each of its numbers may be any that a form file holds.
void readform(FuzzedDataProvider& p, session& s) {
  const bool statusline = p.ConsumeBool();
  s.mode = statusline ? "on" : "off";
  const bool wild = p.ConsumeIntegralInRange(0, 15) == 0;
  auto number = [&](int lo, int hi) {
    if (wild && p.ConsumeIntegralInRange(0, 3) == 0) return p.ConsumeIntegralInRange(-32767, 32767);
    return p.ConsumeIntegralInRange(lo, std::max(lo, hi));
  };
  // The window is rows + 3 by cols + 3; the status line takes one more row,
  // and its labels need 27 columns or more.
  const int rows = number(0, statusline ? 21 : 22);
  const int cols = number(statusline ? 27 : 0, 77);
  auto i16 = [](int v) { return static_cast<std::int16_t>(v); };
  s.db.add({rec::windowsize{i16(rows), i16(cols)}});

  const int fields = p.ConsumeIntegralInRange(1, 8);
  std::set<std::string_view> seen;
  for (int i = 0; i < fields; ++i) {
    const std::string_view name = names[p.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
    s.uniquenames = seen.insert(name).second && s.uniquenames;
    const auto type = static_cast<fieldtype>(p.ConsumeIntegralInRange(0, 2));
    const int row = number(0, rows);
    const int col = number(0, cols);
    const int length = number(0, cols + 1 - col);
    s.db.add({rec::field{std::string(name), type, i16(row), i16(col), i16(length)}});
  }
  const int texts = p.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < texts; ++i) {
    const int row = number(0, rows);
    const int col = number(0, cols);
    const int length = number(0, cols + 1 - col);
    s.db.add({rec::txtfield{i16(row), i16(col), i16(length), textwithout0(p, 12)}});
  }
  const int values = p.ConsumeIntegralInRange(0, 2);
  for (int i = 0; i < values; ++i) {
    const auto all = s.db.fields();
    const rec::field& f = all[p.ConsumeIntegralInRange<std::size_t>(0, all.size() - 1)];
    if (s.db.textof(f.name)) continue;
    const auto most = static_cast<std::size_t>(std::max<int>(0, s.db.fieldof(f.name)->length));
    std::string text = textwithout0(p, most);
    if (text.size() > most) text.resize(most);
    if (!text.empty()) s.db.add({rec::value{f.name, std::move(text)}});
  }
  if (p.ConsumeBool()) s.db.add({rec::insmode{}});
}

// Whether the form window fits the screen (above it the status line, which
// needs 27 columns), and whether every field and fixed text fits the window.
bool windowfits(const session& s) {
  const auto size = s.db.windowsize();
  const int top = s.mode == "on" ? 1 : 0;
  return size->rows >= 0 && size->cols >= 0 && top + size->rows + 3 <= screen::rows &&
         size->cols + 3 <= screen::cols;
}

bool formfits(const session& s) {
  if (!windowfits(s)) return false;
  const auto size = s.db.windowsize();
  if (s.mode == "on" && size->cols < 27) return false;
  auto inside = [&](int row, int col, int length) {
    return row >= 0 && row <= size->rows && col >= 0 && col <= size->cols && length >= 0 &&
           col + length <= size->cols + 1;
  };
  for (const rec::field& f : s.db.fields())
    if (!inside(f.row, f.col, f.length)) return false;
  for (const rec::txtfield& t : s.db.txtfields())
    if (!inside(t.row, t.col, t.length)) return false;
  return true;
}

// In the input, 0 and this byte begin a mouse click: 0, clickmark, screen
// row, screen column. No key has this extended code.
constexpr std::uint8_t clickmark = 0xFF;

// The key bytes as key presses: an ordinary byte, an extended key (0 and its
// code), or a mouse click.
std::vector<std::vector<inputitem>> keypresses(std::string_view bytes) {
  std::vector<std::vector<inputitem>> keys;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  while (i < bytes.size()) {
    if (at(i) == 0 && i + 3 < bytes.size() && at(i + 1) == clickmark) {
      keys.push_back({inputitem::ofclick({at(i + 2), at(i + 3)})});
      i += 4;
      continue;
    }
    const std::size_t n = std::min<std::size_t>(at(i) == 0 ? 2 : 1, bytes.size() - i);
    std::vector<inputitem> press;
    for (std::size_t k = i; k < i + n; ++k) press.push_back(inputitem::ofkey(at(k)));
    keys.push_back(std::move(press));
    i += n;
  }
  return keys;
}

}  // namespace
}  // namespace quintaro

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  using namespace quintaro;
  std::string failure;
  FUZZ_REQUIRE(formfileloader(QUINTARO_FORM_FILE, shippedform, failure), "the shipped form loads",
               failure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintaro;
  if (size > 8192) return -1;
  FuzzedDataProvider p(data, size);
  session s;
  // The last byte chooses the form; its lowest bit clear is the shipped one.
  if (p.ConsumeBool()) {
    readform(p, s);
  } else {
    s.db = shippedform;
  }
  const std::string keybytes = p.ConsumeRemainingBytesAsString();

  checkingbackend mb;
  console con(mb);
  mb.attach(s, con);
  for (auto& k : keypresses(keybytes)) mb.type(std::move(k));
  // The program's own way through the mode "off", error stop and all; the
  // status line only through runform.
  std::optional<int> error;
  try {
    if (s.mode == "off") {
      const outcome out = runprogram(s.db, con);
      if (out.status == exitstatus::runerror) {
        FUZZ_REQUIRE(
            !out.messages.empty() && std::sscanf(out.messages.front().c_str(),
                                                 "Run-time error %d:", &error.emplace()) == 1,
            "the error stop names the error",
            out.messages.empty() ? "no message" : printable(out.messages.front()));
      } else {
        FUZZ_REQUIRE(out.status == exitstatus::ended, "the program ends with Esc or F10",
                     "exit status " + std::to_string(out.status));
      }
    } else {
      engine e{s.db, con};
      try {
        FUZZ_REQUIRE(openformwindow(e, s.mode), "the form window opens");
        const auto end = runform(e, s.mode);
        FUZZ_REQUIRE(end.has_value() && isendkey(*end), "the form ends with Esc or F10");
      } catch (const runerror& err) {
        error = err.number();
      }
    }
  } catch (const std::logic_error& err) {
    fuzz::failed("the program ends once the keys run out", err.what());
  }
  const bool fits = formfits(s);
  if (error == errors::windowoutside) {
    FUZZ_REQUIRE(!windowfits(s), "error 1000 only for a window that does not fit");
  } else if (error == errors::posoutside) {
    FUZZ_REQUIRE(windowfits(s) && !fits, "error 1001 only for a field that does not fit");
  } else if (error) {
    FUZZ_REQUIRE(errorsof(s.db).count(*error) == 1,
                 "a run-time error is one the calculator rules raise",
                 "error " + std::to_string(*error) + " with " + operands(s.db));
  } else {
    FUZZ_REQUIRE(fits, "a form that does not fit stops with error 1000 or 1001");
    checkstate(s, con, false);
  }
  return 0;
}
