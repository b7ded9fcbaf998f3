#pragma once

#include <string>
#include <string_view>

namespace quintaro {

// Whether the terminal type `name` is one the program can drive: known to
// the terminal database, not a generic or hard-copy type, and able to move
// the cursor; its entry then stays set up for tigetstr and the rest until
// releaseterminal. Otherwise false with a one-line reason.
bool probeterminal(const char* name, std::string& failure);
void releaseterminal() noexcept;

// Whether what the terminal database gave for a string capability is one:
// it gives a null pointer for a capability the terminal lacks and -1 for a
// name that is not a string capability.
bool validcap(const char* s) noexcept;

// A string capability of the terminal set up now, as the terminal takes it
// raw: padding ("$<5>") is for the library's output routine only. Empty when
// the terminal lacks it.
std::string capability(const char* name);
// A capability's string without its padding.
std::string withoutpadding(std::string_view cap);

}  // namespace quintaro
