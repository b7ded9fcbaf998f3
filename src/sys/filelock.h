#pragma once

#include <string>

namespace quintaro {

// An exclusive lock (flock) on a lock file of its own, made when missing
// (mode 0600, never through a symbolic link), held until destroyed.
class filelock {
 public:
  // Waits for the lock; `held()` is false, with the reason in `why`, when
  // the file cannot be opened or locked.
  filelock(const std::string& path, std::string& why);
  filelock(const filelock&) = delete;
  filelock& operator=(const filelock&) = delete;
  ~filelock();

  bool held() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quintaro
