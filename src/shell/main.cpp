// The program's entry: load the form, take the terminal, run, restore.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/term/termbackend.h"
#include "console/term/terminalstate.h"
#include "formdb/formdb.h"
#include "installpaths.h"
#include "shell/program.h"

namespace {

std::terminate_handler runtimeterminate = nullptr;

// The C++ runtime ends the program when it cannot even make the exception
// that reports a lack of memory. Give the terminal back and say so in one
// line; any other end (an uncaught exception) stays the runtime's own.
[[noreturn]] void onterminate() {
  if (std::current_exception() || runtimeterminate == nullptr) {
    if (runtimeterminate != nullptr) runtimeterminate();
    std::abort();
  }
  const bool running = quintaro::terminalstate::installed();
  quintaro::terminalstate::emergencyrestore();
  static constexpr std::string_view starting = "quintaro: out of memory while starting\n";
  static constexpr std::string_view stopped = "quintaro: Run-time error 1203: Out of memory\n";
  const std::string_view line = running ? stopped : starting;
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  _exit(running ? quintaro::exitstatus::runerror : quintaro::exitstatus::cannotstart);
}

void tell(const std::string& line) {
  std::fprintf(stderr, "quintaro: %s\n", line.c_str());
}

int run(int argc) {
  using namespace quintaro;
  if (argc > 1) {
    tell("takes no arguments; run it in the folder that holds " + std::string(formfilename));
    return exitstatus::cannotstart;
  }

  formdb db;
  std::string failure;
  // The form is read before the terminal is touched, so a bad form file
  // leaves the screen as it was.
  if (!loadform(formfilename, db, failure)) {
    std::error_code ignored;
    if (!std::filesystem::exists(formfilename, ignored))
      failure += "; the shipped form is in " QUINTARO_FORMDIR;
    tell(failure);
    return exitstatus::cannotstart;
  }

  auto terminal = termbackend::open(failure);
  if (!terminal) {
    tell(failure);
    return exitstatus::cannotstart;
  }

  outcome out;
  try {
    console con(*terminal);
    out = runprogram(db, con);
  } catch (const fatalsignal& s) {
    out = {128 + s.signal, {}};
  }
  terminal->restore();
  for (const auto& line : out.messages) tell(line);
  return out.status;
}

}  // namespace

int main(int argc, char** /*argv*/) {
  runtimeterminate = std::set_terminate(onterminate);
  try {
    return run(argc);
  } catch (const std::bad_alloc&) {
    // Only while starting (loading, taking the terminal): the form engine has
    // the error stop for its own. The terminal, if taken, is given back.
    tell("out of memory while starting");
    return quintaro::exitstatus::cannotstart;
  }
}
