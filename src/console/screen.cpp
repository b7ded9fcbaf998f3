/*
 * Copies one row's character codes into a string, without their attributes.
 */
#include "console/screen.h"

namespace quintaro {

std::string screen::rowtext(int row) const {
  std::string text(cols, ' ');
  for (int c = 0; c < cols; ++c) text[c] = static_cast<char>(at(row, c).ch);
  return text;
}

}  // namespace quintaro
