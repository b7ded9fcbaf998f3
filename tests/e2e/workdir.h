/*
 * Gives a test run its own temporary directory and puts a form there under the one name
 * QUINTARO.FMT, copied from a fixture or the shipped form or written from a string. The directory
 * lives exactly as long as its workdir object, so the object cannot be copied: two owners would
 * remove the same path.
 */
#pragma once

// A fresh working directory for one run of the program, removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quintaro::e2e {

inline const std::filesystem::path e2eformsdir =
    std::filesystem::path(QUINTARO_SOURCE_DIR) / "tests/e2e/forms";
inline const std::filesystem::path shippedformfile =
    std::filesystem::path(QUINTARO_SOURCE_DIR) / "forms/QUINTARO.FMT";

class workdir {
 public:
  workdir() {
    // mkdtemp overwrites the X's in place, so the string must be writable and holds the real name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quintaro-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~workdir() {
    // The overload with an error code does not throw filesystem_error, which would end the program
    // if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  workdir(const workdir&) = delete;
  workdir& operator=(const workdir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A fixture of tests/e2e/forms, or the shipped form for "QUINTARO.FMT".
  void putform(const std::string& fixture) const {
    copyform(fixture == "QUINTARO.FMT" ? shippedformfile : e2eformsdir / fixture);
  }
  void copyform(const std::filesystem::path& from) const {
    // Without copy options an existing QUINTARO.FMT makes this throw, whereas writeform replaces
    // it.
    std::filesystem::copy_file(from, path_ / "QUINTARO.FMT");
  }
  void writeform(const std::string& text) const {
    std::ofstream(path_ / "QUINTARO.FMT", std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quintaro::e2e
