/*
 * Fills a formdb and makes it ready to run, stopping at the first step that fails. A false return
 * does not empty db again.
 */
#include "shell/loadform.h"

#include "calc/fieldformats.h"
#include "calc/formulas.h"

namespace quintaro {

bool loadform(const std::string& filename, formdb& db, std::string& failure,
              const recordobserver& onrecord) {
  if (!formfileloader(filename, db, failure, onrecord)) return false;
  if (!db.windowsize()) {
    failure = filename + ": no windowsize record";
    return false;
  }
  if (db.fields().empty()) {
    failure = filename + ": no field record";
    return false;
  }
  // Formats are compiled only once the formulas are, so one problem is reported, as
  // "file:line:column: reason".
  auto bad = compileformulas(db);
  if (!bad) bad = compileformats(db);
  if (bad) {
    failure = filename + ":" + std::to_string(bad->line) + ":" + std::to_string(bad->column) +
              ": " + bad->reason;
    return false;
  }
  return true;
}

}  // namespace quintaro
