#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "formdb/formdb.h"
#include "formdb/formfile.h"

namespace quintaro {

inline constexpr const char* formfilename = "QUINTARO.FMT";

// Exit statuses of the program.
namespace exitstatus {
inline constexpr int ended = 0;        // Esc or an accepted F10
inline constexpr int runerror = 1;     // after the run-time error stop
inline constexpr int cannotstart = 2;  // form file, terminal
inline constexpr int failed = 3;       // anything unforeseen: the system refused (cannot wait
                                       // for keys), or a fault of the program
inline constexpr int noresult = 4;     // --print, ended with Esc: nothing chosen
inline constexpr int interrupted = 130;
}  // namespace exitstatus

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

// "Run-time error <n>: <description>", as standard error repeats it.
std::string errorline(int number);
// errorline of the lack of memory, for when no text can be made.
inline constexpr std::string_view outofmemoryline = "Run-time error 1203: Out of memory";

// Loads the form file and checks that the form can run (a window size and at
// least one field). False leaves a one-line reason in `failure`.
// `onrecord` hears each record with its line.
bool loadform(const std::string& filename, formdb& db, std::string& failure,
              const recordobserver& onrecord = {});

// Opens the form window and runs the form engine until it ends, through the
// run-time error stop or Ctrl-C. A fatal signal propagates (fatalsignal),
// except during the error stop, whose error it keeps for stderr.
outcome runprogram(formdb& db, console& con);

}  // namespace quintaro
