#pragma once

// The small forms that tests of the terminal's handling share: one real
// field under a fixed text, and the same with a text field below it, so
// that every byte typed shows.

#include <gtest/gtest.h>

#include "calcform.h"
#include "harness.h"
#include "workdir.h"

namespace quintaro::e2e {

inline constexpr const char* oneform =
    "windowsize(5,30)\n"
    "field(\"FirstNo\",real,1,2,23)\n"
    "txtfield(0,1,10,\"Operand\")\n";
inline constexpr const char* twofields =
    "windowsize(5,30)\n"
    "field(\"FirstNo\",real,1,2,23)\n"
    "field(\"Note\",str,2,2,23)\n"
    "txtfield(0,1,10,\"Operand\")\n";
inline constexpr formfield firstno{"FirstNo", 1, 2, 23};
inline constexpr formfield note{"Note", 2, 2, 23};

// A test with one of these forms in a scratch folder, and the program's
// launch on it in a terminal of the form's size.
class smallformtest : public ::testing::Test {
 protected:
  explicit smallformtest(const char* form) { dir_.writeform(form); }
  launch quintaro() const {
    launch how;
    how.program = QUINTARO_BINARY;
    how.workdir = dir_.path();
    how.env = terminalenv();
    return formsized(how, 5, 30);
  }
  const workdir& dir() const { return dir_; }

 private:
  workdir dir_;
};

// Either form is up, with the cursor in its first field.
inline bool formshown(const ptysession& t) {
  return t.contains("Operand") && cursorat(t, firstno.cell());
}

}  // namespace quintaro::e2e
