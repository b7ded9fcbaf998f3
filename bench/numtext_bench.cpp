// Number text conversion side by side with the C and C++ libraries, on the
// same inputs: typical calculator values and hard cases.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "numbers/formatreal.h"
#include "numbers/parsereal.h"

namespace {

using quintaro::formatreal;
using quintaro::parsereal;

// What the calculator's fields show: operands people type and the results
// of the operations on them.
std::vector<double> typicalvalues() {
  // Twelve operands by four partners by six results, plus pi and zero, make 290 values. The last
  // three results depend on a alone, so each of those comes up four times.
  std::vector<double> v;
  const double operands[] = {12, -3.5, 0.5, 7, 100, 2.25, 1e3, 0.001, 42, -7.25, 3, 1e9};
  for (double a : operands) {
    for (double b : {3.0, -7.25, 12.0, 0.1}) {
      v.push_back(a * b);
      v.push_back(a + b);
      v.push_back(a / b);
      // Runs past the range for the operand 1e9: exp(1e7) is infinity, so even the typical set
      // holds a few values that are not finite.
      v.push_back(std::exp(a / 100));
      v.push_back(std::sin(a));
      // The absolute value keeps the negative operands -3.5 and -7.25 from giving NaN.
      v.push_back(std::log(std::fabs(a)));
    }
  }
  v.push_back(std::numbers::pi);
  v.push_back(0);
  return v;
}

// Near-ties at the 12th digit, exact ties, both ends of the range, subnormals
// and the all-ones exponent.
std::vector<double> hardvalues() {
  std::vector<double> v;
  for (int i = 0; i < 16; ++i) {
    // Twelve digits ending in 5, so that rounding to eleven falls halfway: i = 0 gives
    // "123456789005e-300", i = 15 gives "123456789055e255".
    const std::string tie =
        "1234567890" + std::to_string(i % 10) + "5e" + std::to_string(i * 37 - 300);
    const double near = std::strtod(tie.c_str(), nullptr);
    v.push_back(near);
    // The next double toward zero, so that both neighbours of a near-tie get converted.
    v.push_back(std::nextafter(near, 0.0));
  }
  // A double holds this and the next value exactly, so both are true ties at eleven digits.
  v.push_back(12345678900.5);
  v.push_back(123456789005);
  // Rounded to eleven digits, the carry runs through every nine and the number gains a place:
  // 1000000000.
  v.push_back(999999999.999);
  v.push_back(1e300);
  v.push_back(-1.2345678901e-100);
  v.push_back(5e-324);
  v.push_back(2.2250738585072014e-308);
  v.push_back(std::numeric_limits<double>::max());
  v.push_back(std::numeric_limits<double>::infinity());
  // All 64 bits set: a NaN with its sign bit on.
  v.push_back(std::bit_cast<double>(~std::uint64_t{0}));
  return v;
}

std::vector<std::string> texts(const std::vector<double>& values) {
  std::vector<std::string> t;
  // The string is built while the result of formatreal still lives, so the list owns its texts.
  // The parsing inputs thus follow whatever formatreal writes.
  for (double x : values) t.emplace_back(formatreal(x).view());
  return t;
}

std::vector<std::string> typicaltexts() {
  std::vector<std::string> t = texts(typicalvalues());
  for (const char* typed : {"12", "3.5", "-7.25", "0.5", "100", "1e3", "  42  ", "007"}) {
    t.emplace_back(typed);
  }
  return t;
}

std::vector<std::string> hardtexts() {
  std::vector<std::string> t = texts(hardvalues());
  // More digits than a double holds, a value halfway between two doubles (9007199254740993 is 2^53
  // + 1), the edges of the range, and one exponent beyond each end.
  for (const char* typed : {"123456789012345678", "0.000000000000000000012345678901234567",
                            "1.7976931348623157e308", "2.2250738585072014e-308", "9007199254740993",
                            "4.9406564584124654e-324", "1e-400", "1e400"}) {
    t.emplace_back(typed);
  }
  return t;
}

void countitems(benchmark::State& state, std::size_t perpass) {
  // The rate is per conversion, not per pass: 1000 iterations over 290 values count as 290000
  // items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * perpass));
}

// ---- Number to text

template <int how>
void formatwith(benchmark::State& state, const std::vector<double>& values) {
  char buffer[64];
  for (auto _ : state) {
    for (double x : values) {
      // A constant in each instantiation, so the compiler can drop the other cases from the timed
      // loop.
      switch (how) {
        case 0: {
          const auto text = formatreal(x);
          benchmark::DoNotOptimize(text);
          break;
        }
        case 1:
          benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.11g", x));
          break;
        case 2:
          // Writes as many digits as reading the same double back needs, up to 17, so its work
          // differs from that of the eleven-digit cases.
          benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
          break;
        default:
          benchmark::DoNotOptimize(
              std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 11).ptr);
          break;
      }
      // Makes the bytes written to the buffer count as used; the calls above hand on only a length
      // or a pointer.
      benchmark::ClobberMemory();
    }
  }
  countitems(state, values.size());
}

void BM_format_typical_formatreal(benchmark::State& s) {
  // The values are built before the timed loop starts and live until the call returns.
  formatwith<0>(s, typicalvalues());
}
void BM_format_typical_snprintf11g(benchmark::State& s) {
  formatwith<1>(s, typicalvalues());
}
void BM_format_typical_tochars_shortest(benchmark::State& s) {
  formatwith<2>(s, typicalvalues());
}
void BM_format_typical_tochars_general11(benchmark::State& s) {
  formatwith<3>(s, typicalvalues());
}
void BM_format_hard_formatreal(benchmark::State& s) {
  formatwith<0>(s, hardvalues());
}
void BM_format_hard_snprintf11g(benchmark::State& s) {
  formatwith<1>(s, hardvalues());
}
void BM_format_hard_tochars_shortest(benchmark::State& s) {
  formatwith<2>(s, hardvalues());
}
void BM_format_hard_tochars_general11(benchmark::State& s) {
  formatwith<3>(s, hardvalues());
}

BENCHMARK(BM_format_typical_formatreal);
BENCHMARK(BM_format_typical_snprintf11g);
BENCHMARK(BM_format_typical_tochars_shortest);
BENCHMARK(BM_format_typical_tochars_general11);
BENCHMARK(BM_format_hard_formatreal);
BENCHMARK(BM_format_hard_snprintf11g);
BENCHMARK(BM_format_hard_tochars_shortest);
BENCHMARK(BM_format_hard_tochars_general11);

// ---- Text to number

template <int how>
void parsewith(benchmark::State& state, const std::vector<std::string>& inputs) {
  for (auto _ : state) {
    for (const std::string& text : inputs) {
      switch (how) {
        case 0:
          benchmark::DoNotOptimize(parsereal(text));
          break;
        case 1:
          benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
          break;
        default: {
          // Set anew for each text, because from_chars leaves it untouched on failure, as for
          // 1e400.
          double v = 0;
          // from_chars takes no leading blanks; skip them as parsereal does.
          const char* first = text.data();
          const char* last = first + text.size();
          while (first != last && *first == ' ') ++first;
          benchmark::DoNotOptimize(std::from_chars(first, last, v).ptr);
          benchmark::DoNotOptimize(v);
          break;
        }
      }
      benchmark::ClobberMemory();
    }
  }
  countitems(state, inputs.size());
}

void BM_parse_typical_parsereal(benchmark::State& s) {
  parsewith<0>(s, typicaltexts());
}
void BM_parse_typical_strtod(benchmark::State& s) {
  parsewith<1>(s, typicaltexts());
}
void BM_parse_typical_fromchars(benchmark::State& s) {
  parsewith<2>(s, typicaltexts());
}
void BM_parse_hard_parsereal(benchmark::State& s) {
  parsewith<0>(s, hardtexts());
}
void BM_parse_hard_strtod(benchmark::State& s) {
  parsewith<1>(s, hardtexts());
}
void BM_parse_hard_fromchars(benchmark::State& s) {
  parsewith<2>(s, hardtexts());
}

BENCHMARK(BM_parse_typical_parsereal);
BENCHMARK(BM_parse_typical_strtod);
BENCHMARK(BM_parse_typical_fromchars);
BENCHMARK(BM_parse_hard_parsereal);
BENCHMARK(BM_parse_hard_strtod);
BENCHMARK(BM_parse_hard_fromchars);

}  // namespace
