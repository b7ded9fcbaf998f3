// The program's entry: load the form, take the terminal, run, restore.
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "console/console.h"
#include "console/term/termbackend.h"
#include "installpaths.h"
#include "scrhnd/formdb.h"
#include "shell/program.h"

namespace {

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
  try {
    return run(argc);
  } catch (const std::bad_alloc&) {
    // Only while starting (loading, taking the terminal): the form engine has
    // the error stop for its own. The terminal, if taken, is given back.
    tell("out of memory while starting");
    return quintaro::exitstatus::cannotstart;
  }
}
