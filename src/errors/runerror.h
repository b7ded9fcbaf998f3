#pragma once

#include <exception>
#include <string_view>

namespace quintaro {

// Run-time error numbers. Every one ends the program through the error stop.
namespace errors {
inline constexpr int windowoutside = 1000;  // window does not fit the screen
inline constexpr int posoutside = 1001;     // position or field outside the current window
inline constexpr int nowindow = 1005;       // no window with that number
inline constexpr int division = 1014;       // division overflow, underflow or by zero
inline constexpr int windownumber = 1015;   // window number outside 1 to 127
inline constexpr int logarithm = 1021;      // logarithm of a non-positive or infinite value
inline constexpr int arithmetic = 1023;     // addition, subtraction or multiplication out of range
inline constexpr int outofmemory = 1203;    // memory exhausted
}  // namespace errors

// The short description shown by the error stop; never empty.
std::string_view errordescription(int number) noexcept;

// A run-time error: carries its number up to the error stop at the top of the program.
class runerror : public std::exception {
 public:
  explicit runerror(int number) noexcept : number_(number) {}
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return errordescription(number_).data(); }

 private:
  int number_;
};

}  // namespace quintaro
