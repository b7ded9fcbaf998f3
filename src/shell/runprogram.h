#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "formdb/formdb.h"
#include "shell/exitstatus.h"
#include "shell/formkeeper.h"

namespace quintaro {

// How a run ended: the exit status and the lines to repeat on standard error
// once the terminal is restored.
struct outcome {
  outcome() = default;
  outcome(int code, std::vector<std::string> lines) : status(code), messages(std::move(lines)) {}

  int status = exitstatus::ended;
  std::vector<std::string> messages;
  // After an accepted F10: the active field's text as shown, trailing
  // blanks cut (code page 437).
  std::optional<std::string> result;
};

// Opens the form window and runs the form engine until it ends, through the
// run-time error stop or Ctrl-C. A fatal signal propagates (fatalsignal),
// except during the error stop, whose error it keeps for stderr.
// A `keeper` keeps what the form holds (shell/formkeeper.h).
outcome runprogram(formdb& db, console& con, formkeeper* keeper = nullptr);

}  // namespace quintaro
