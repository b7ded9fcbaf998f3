#pragma once

#include <string_view>

namespace quintaro {

// Whether a string capability takes only the parameters the program passes
// it, of the kinds passed: `count` numbers, or with `strings` `count`
// strings. The terminal library reads a parameter as a pointer wherever the
// string prints it as one (%s, %l), and reads past the parameters passed
// when it names a later one: such a capability is never expanded, the
// terminal is taken to lack it.
bool paramsfit(std::string_view cap, int count, bool strings) noexcept;

}  // namespace quintaro
