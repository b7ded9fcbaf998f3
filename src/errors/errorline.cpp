/*
 * Joins an error's number and its description into one printable line.
 */
#include "errors/errorline.h"

#include "errors/runerror.h"

namespace quintaro {

std::string errorline(int number) {
  return "Run-time error " + std::to_string(number) + ": " + std::string(errordescription(number));
}

}  // namespace quintaro
