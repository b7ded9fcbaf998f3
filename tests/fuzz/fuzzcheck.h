#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/quoted.h"

// What a fuzz target does when a property fails: say which and stop, so that
// libFuzzer keeps the input as a crash.
namespace quintaro::fuzz {

[[noreturn]] inline void failed(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\nproperty failed: %.*s\n  %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The detail is only worked out when the property fails: the checks run
// millions of times.
#define FUZZ_REQUIRE(holds, what, ...)                                        \
  do {                                                                        \
    if (!(holds)) ::quintaro::fuzz::failed((what), std::string(__VA_ARGS__)); \
  } while (false)

// Bytes shown safely in a message.
inline std::string printable(std::string_view s, std::size_t most = 200) {
  return quoted(s, most);
}

}  // namespace quintaro::fuzz
