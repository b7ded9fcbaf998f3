#pragma once

#include <cstddef>
#include <string_view>

namespace quintaro {

// How a write of a whole buffer ended.
enum class written {
  all,
  stopped,   // `stopfd` became readable while the descriptor took nothing
  timedout,  // the descriptor took nothing for the rest of the time allowed
  failed,    // a real error; errno says which
};

// Writes every byte to `fd`. Whenever the descriptor takes no more (a
// non-blocking terminal, a reader that falls behind) it waits until it takes
// more, unless `stopfd` (>= 0) is readable or `timeoutms` (>= 0) has passed
// since the start. Only write, poll and clock_gettime: safe in a signal
// handler.
written writeall(int fd, const char* data, std::size_t size, int stopfd = -1,
                 int timeoutms = -1) noexcept;
inline written writeall(int fd, std::string_view bytes, int stopfd = -1,
                        int timeoutms = -1) noexcept {
  return writeall(fd, bytes.data(), bytes.size(), stopfd, timeoutms);
}

}  // namespace quintaro
