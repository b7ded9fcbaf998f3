#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// A result's number as a form shows it: through a number-format code
// (`#,##0.00`, `0.0%`, `0.00E+00`, `€ #,##0.00`), and fitted to its cells.
namespace quintaro {

struct numberformat {
  std::string before, after;  // literal text around the number
  int integers = 1;           // the least digits before the point ('0's there)
  int decimals = 0;           // digits after the point
  int optionaldecimals = 0;   // the last of them '#': shown only when not 0
  bool grouping = false;      // a ',' among the digits before the point
  bool percent = false;       // a '%' anywhere: the value times 100
  bool exponent = false;      // E+00 / E-00 after the digits
  bool exponentplus = false;  // E+: the exponent's sign always shown
  int exponentdigits = 2;
};

// Why a code is refused, and where (an index into it).
struct numberformaterror {
  std::size_t at = 0;
  std::string reason;
};

// The digit places are the first run of '0', '#', ',' and '.'; then E+ or
// E- with '0's. Any other character stands for itself; a backslash quotes
// the next one. Refused: a code without a digit place.
std::variant<numberformat, numberformaterror> parsenumberformat(std::string_view code);

// The number's field text (formatreal) rounded as decimal digits, half away
// from zero, to the code's places.
std::string formatnumber(double x, const numberformat& f);

// A result's text in `cells` cells: as it is when it fits; a number text
// (as formatreal writes it) with as many significant digits as fit, in
// exponent form where needed; anything else, or a number not even one of
// whose digits fits, as `cells` '#'.
std::string fitresult(std::string_view text, std::size_t cells);

}  // namespace quintaro
