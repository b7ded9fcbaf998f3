// The program's entry: read the command line; load the form, take the
// terminal, run, restore.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "errors/errorline.h"
#include "formdb/formdb.h"
#include "installpaths.h"
#include "settings/settings.h"
#include "shell/cmdline.h"
#include "shell/evalform.h"
#include "shell/evaltable.h"
#include "shell/exitstatus.h"
#include "shell/expr/evalexpr.h"
#include "shell/formcheck.h"
#include "shell/formsearch.h"
#include "shell/formwarnings.h"
#include "shell/keptrun.h"
#include "shell/lastwords.h"
#include "shell/listing.h"
#include "shell/loadform.h"
#include "shell/plotmode.h"
#include "shell/printresult.h"
#include "shell/runprogram.h"
#include "sys/writeall.h"
#include "term/emergencyrestore.h"
#include "term/signals.h"
#include "term/termbackend.h"
#include "text/exporttext.h"
#include "text/quoted.h"
#include "text/terminalsafe.h"

namespace {

std::terminate_handler runtimeterminate = nullptr;

// The terminal is given back before anything is printed. The C++ runtime
// ends the program when it cannot even make the exception that reports a
// lack of memory: say so in one line. Any other end (an exception thrown
// where none may be) keeps the runtime's own report.
[[noreturn]] void onterminate() {
  const bool running = quintaro::signals::installed();
  quintaro::emergency::restore();
  if (std::current_exception() || runtimeterminate == nullptr) {
    if (runtimeterminate != nullptr) runtimeterminate();
    std::abort();
  }
  quintaro::lastwords(running ? quintaro::outofmemoryline : "out of memory while starting");
  _exit(running ? quintaro::exitstatus::runerror : quintaro::exitstatus::cannotstart);
}

// Standard error through the write that waits, as every output: a
// non-blocking descriptor loses nothing.
void tell(const std::string& line) {
  try {
    quintaro::writeall(STDERR_FILENO, "quintaro: " + quintaro::terminalsafe(line) + "\n");
  } catch (const std::bad_alloc&) {
    quintaro::lastwords(line);
  }
}

// The folders forms are found in. The installed ones lie beside the running
// program, so that any install prefix works; where the kernel does not say
// which file runs, the folder it was built for stands in.
quintaro::formplaces places() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute())
    program = std::filesystem::path(QUINTARO_BINDIR) / "quintaro";
  return quintaro::findplaces(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), program,
                              QUINTARO_DATA_FROM_BIN, std::getenv("XDG_CONFIG_DIRS"),
                              std::getenv("XDG_DATA_DIRS"));
}

// --list: name, file and title.
std::string listing(const quintaro::formplaces& where) {
  // The titles in the user's character set, which only the locale tells.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::vector<std::array<std::string, 3>> rows;
  for (const auto& f : quintaro::listforms(where))
    rows.push_back({quintaro::terminalsafe(f.name), quintaro::terminalsafe(f.file.string()),
                    quintaro::terminalsafe(quintaro::exporttext(f.title, utf8))});
  // Aligned for a person at a terminal; tabs for a program reading a pipe.
  return quintaro::listlines(rows, isatty(STDOUT_FILENO) != 0);
}

// Standard output, which must take it all; a non-blocking one (a pipe a
// coprocess shares) is waited for.
int print(std::string_view text) {
  if (quintaro::writeall(STDOUT_FILENO, text) != quintaro::written::all) {
    tell(std::string("write error: ") + std::strerror(errno));
    return quintaro::exitstatus::cannotstart;
  }
  return quintaro::exitstatus::ended;
}

bool utf8locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// --eval without a sweep: every field (or those of --fields) on standard
// output, or nothing and one line on standard error after a run-time error
// or a result that is not finite. A formula without a result says why.
int evaluateonce(quintaro::sweeptable& t, const quintaro::tablerequest& r,
                 const quintaro::clockface& now) {
  using namespace quintaro;
  std::vector<shownfield> fields;
  t.row(0, now, fields);
  for (const shownfield& f : fields)
    if (f.fault == fieldfault::error) {
      tell(f.why);
      return exitstatus::runerror;
    }
  for (const shownfield& f : fields)
    if (f.fault == fieldfault::noresult)
      tell(t.file() + ": field " + quintaro::quoted(f.name) + ": no result: " + f.why);
  return print(r.format == tableformat::json ? fieldjson(fields)
                                             : fieldlines(fields, r.utf8, r.raw));
}

// --eval: one evaluation, the table of a sweep, or its plot. The lines follow
// the locale's encoding, as --print does; CSV and JSON are always UTF-8.
int evaluate(const quintaro::invocation& inv, const std::string& file) {
  using namespace quintaro;
  const clockreading c = readsystemclock();
  const clockface now{c.month, c.day, c.hours, c.minutes};
  const tablerequest request{file,
                             inv.settings,
                             inv.plot ? inv.plot : inv.fields,
                             inv.json  ? tableformat::json
                             : inv.csv ? tableformat::csv
                                       : tableformat::lines,
                             utf8locale(),
                             inv.raw};
  auto opened = sweeptable::open(request);
  if (const auto* refused = std::get_if<evalrefusal>(&opened)) {
    tell(refused->line);
    return refused->status;
  }
  auto& table = std::get<sweeptable>(opened);
  if (inv.plot) return plotfields(table, inv, now, tell);
  if (table.sweeps().empty() && !inv.csv) return evaluateonce(table, request, now);
  return writetable(table, request, now, STDOUT_FILENO, tell);
}

// The form a mode runs: a name that is no file here is looked up among the
// forms, a path is always that path, and none is the default form.
std::optional<std::string> formtorun(const quintaro::invocation& inv) {
  using namespace quintaro;
  if (inv.file && !isformname(*inv.file)) return inv.file;
  const formplaces where = places();
  const auto found = inv.file ? formbyname(*inv.file, where) : defaultform(where);
  if (!found) {
    tell(inv.file ? noformnamed(*inv.file, where) : nodefaultform(where));
    return std::nullopt;
  }
  return found->string();
}

int check(const quintaro::invocation& inv) {
  using namespace quintaro;
  const auto file = formtorun(inv);
  if (!file) return exitstatus::cannotstart;
  if (const auto bad = checkform(*file)) {
    tell(*bad);
    return exitstatus::cannotstart;
  }
  const auto warnings = formwarnings(*file);
  for (const std::string& w : warnings) tell(w);
  return inv.strict && !warnings.empty() ? exitstatus::warned : exitstatus::ended;
}

int evalmode(const quintaro::invocation& inv) {
  const auto file = formtorun(inv);
  return file ? evaluate(inv, *file) : quintaro::exitstatus::cannotstart;
}

// After an accepted F10 with --print: the result on its own descriptor.
int printout(const quintaro::outcome& out, int resultout) {
  using namespace quintaro;
  if (!out.result) return exitstatus::noresult;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!writeresult(resultout, exporttext(*out.result, utf8) + "\n")) {
    tell(std::string("cannot write the result: ") + std::strerror(errno));
    return exitstatus::cannotstart;
  }
  return out.status;
}

// The full-screen program, with or without --print.
int interactive(const quintaro::invocation& inv) {
  using namespace quintaro;
  const auto file = formtorun(inv);
  if (!file) return exitstatus::cannotstart;
  const bool printing = inv.what == command::print;

  std::vector<std::string> warnings;
  const settings userset = usersettings(warnings);
  formkeeper keeper = keeperfor(*file, inv.fresh, userset);
  for (const auto& line : warnings) tell(line);

  formdb db;
  std::string failure;
  // The form is read before the terminal is touched, so a bad form file
  // leaves the screen as it was.
  if (!loadform(*file, db, failure)) {
    tell(failure);
    return exitstatus::cannotstart;
  }
  keeper.start(db);

  // With --print standard output is the result's; the screen and the keys
  // go to the controlling terminal.
  std::optional<int> resultout;
  if (printing && !(resultout = takecontrollingterminal(failure))) {
    tell(failure);
    return exitstatus::cannotstart;
  }

  // The settings file names a theme; the command line wins over it.
  std::optional<std::string_view> theme = inv.theme;
  if (!theme && userset.theme) theme = *userset.theme;
  auto terminal = termbackend::open(failure, theme);
  if (!terminal) {
    tell(failure);
    return exitstatus::cannotstart;
  }

  outcome out;
  try {
    console con(*terminal);
    out = runprogram(db, con, &keeper);
  } catch (const fatalsignal& s) {
    out = {128 + s.signal, {}};
    if (!s.reason.empty()) out.messages.push_back(s.reason);
  } catch (const std::bad_alloc&) {
    // Not even the error stop's outcome could be made: its end all the same.
    terminal->restore();
    lastwords(outofmemoryline);
    return exitstatus::runerror;
  }
  terminal->restore();
  // Every way out but a crash keeps the state: the signals that end the
  // program come here as fatalsignal.
  if (const auto bad = keeper.finish(db)) out.messages.push_back(*bad);
  for (const auto& line : out.messages) tell(line);
  if (!printing || out.status != exitstatus::ended) return out.status;
  return printout(out, *resultout);
}

// --history: the records, or forgets them with --clear.
int historymode(const quintaro::invocation& inv) {
  using namespace quintaro;
  std::optional<std::string> file;
  if (inv.file && !(file = formtorun(inv))) return exitstatus::cannotstart;
  std::vector<std::string> warnings;
  const historyreply reply = historycommand(file, inv.json, inv.clear, warnings);
  for (const auto& line : warnings) tell(line);
  if (!reply.error.empty()) {
    tell(reply.error);
    return reply.status;
  }
  return print(reply.out);
}

// Each command's mode; the options that only qualify others never reach here.
struct mode {
  quintaro::command what;
  int (*run)(const quintaro::invocation&);
};

constexpr mode modes[] = {
    {quintaro::command::help,
     [](const quintaro::invocation&) { return print(quintaro::helptext()); }},
    {quintaro::command::version,
     [](const quintaro::invocation&) {
       return print(quintaro::versiontext(QUINTARO_VERSION, QUINTARO_COPYRIGHT_YEAR));
     }},
    {quintaro::command::list, [](const quintaro::invocation&) { return print(listing(places())); }},
    {quintaro::command::expression,
     [](const quintaro::invocation& inv) {
       return quintaro::runexpressions(inv.expressions, STDIN_FILENO, STDOUT_FILENO, tell);
     }},
    {quintaro::command::check, check},
    {quintaro::command::eval, evalmode},
    {quintaro::command::plot,
     [](const quintaro::invocation& inv) { return quintaro::plotexpressions(inv, tell); }},
    {quintaro::command::history, historymode},
    {quintaro::command::run, interactive},
    {quintaro::command::print, interactive},
};

int run(int argc, char** argv) {
  using namespace quintaro;
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  const auto parsed = parsecommandline(args);
  if (const auto* bad = std::get_if<std::string>(&parsed)) {
    tell(*bad);
    writeall(STDERR_FILENO, "Try 'quintaro --help' for more information.\n");
    return exitstatus::cannotstart;
  }
  const invocation& inv = std::get<invocation>(parsed);
  for (const mode& m : modes)
    if (m.what == inv.what) return m.run(inv);
  return interactive(inv);
}

}  // namespace

int main(int argc, char** argv) {
  runtimeterminate = std::set_terminate(onterminate);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Only while starting (loading, taking the terminal): the form engine has
    // the error stop for its own. The terminal, if taken, is given back.
    tell("out of memory while starting");
    return quintaro::exitstatus::cannotstart;
  } catch (const std::exception& e) {
    // Anything unforeseen leaves here; the terminal was given back on the way.
    quintaro::lastwords(e.what());
    return quintaro::exitstatus::failed;
  } catch (...) {
    quintaro::lastwords("an unknown failure");
    return quintaro::exitstatus::failed;
  }
}
