#pragma once

// Real-number services. The checked operations throw runerror
// (errors/runerror.h) with the error number noted beside each.
namespace quintaro::real {

double add(double a, double b);           // 1023 when infinite, NaN, or non-zero below 2^-1022
double subtract(double a, double b);      // as add
double multiply(double a, double b);      // as add
double divide(double a, double b);        // 1014 in the same cases and for any zero divisor
double fromint(int value) noexcept;       // exact
bool equal(double a, double b) noexcept;  // -0 equals +0
bool less(double a, double b) noexcept;
double abs(double x) noexcept;
int abs(int x) noexcept;
double exp(double x) noexcept;   // overflow gives +infinity, underflow 0
double ln(double x);             // 1021 for x <= 0 (also -0) or infinite
double log10(double x);          // ln x * 0.4342944819032518, same errors
double sqrt(double x) noexcept;  // for x >= 0
double sin(double x) noexcept;   // radians
double cos(double x) noexcept;
double tan(double x) noexcept;
double arctan(double x) noexcept;

}  // namespace quintaro::real
